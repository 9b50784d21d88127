#pragma once

// Include from .cpp files only: it pulls in QtConcurrent.

#include <QtConcurrent/QtConcurrentRun>

#include <tuple>
#include <utility>

namespace quorvel {

// Freeing the map's former graphs (thousands of nodes, hashes of them) takes frames: the values go to a
// worker, which drops them there. Only for values no other thread touches meanwhile; shared Qt data is
// freed by whichever holder lets go last.
template<typename... Values>
void disposeOnWorker(Values &&...values)
{
    static_cast<void>(QtConcurrent::run([held = std::make_tuple(std::forward<Values>(values)...)]() mutable {
        const auto dropped = std::move(held);
    }));
}

} // namespace quorvel
