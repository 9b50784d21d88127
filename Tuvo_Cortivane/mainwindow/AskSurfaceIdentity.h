#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// Decides when the Ask screen is rebuilt: a new pinned list (order counts) or a new seed does it.
struct AskSurfaceIdentity
{
    QList<QUuid> pinned;
    std::optional<QString> seed;

    friend bool operator==(const AskSurfaceIdentity &, const AskSurfaceIdentity &) = default;
};

size_t qHash(const AskSurfaceIdentity &identity, size_t seed = 0) noexcept;

} // namespace quorvel
