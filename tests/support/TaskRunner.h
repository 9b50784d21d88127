#pragma once

#include <qcoro/qcorotask.h>

namespace quorvel::test {

// Runs a coroutine to its end inside a test, turning the event loop meanwhile; rethrows what it throws.
template<typename T>
T runTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace quorvel::test
