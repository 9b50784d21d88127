/*
 * Reduces a chat's reach to one text key. Each factory fills only the field its kind uses and
 * leaves the other at its default, so equal scopes also have equal keys, which is what lets qHash
 * work from the key.
 */
#include "assistant/AskSessionScope.h"

#include "support/UuidText.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

AskSessionScope::AskSessionScope(Kind kind, QUuid projectId, QSet<QUuid> pinned)
    : m_kind(kind)
    , m_projectId(projectId)
    , m_pinned(std::move(pinned))
{
}

AskSessionScope AskSessionScope::project(const QUuid &projectId)
{
    return AskSessionScope(Kind::project, projectId, {});
}

AskSessionScope AskSessionScope::pinned(const QSet<QUuid> &noteIds)
{
    return AskSessionScope(Kind::pinned, {}, noteIds);
}

AskSessionScope AskSessionScope::everything()
{
    return AskSessionScope(Kind::everything, {}, {});
}

AskSessionScope AskSessionScope::make(const std::optional<QUuid> &projectId, const QSet<QUuid> &pinnedNoteIds)
{
    if (!pinnedNoteIds.isEmpty())
        return pinned(pinnedNoteIds);
    if (projectId)
        return project(*projectId);
    return everything();
}

QString AskSessionScope::key() const
{
    switch (m_kind) {
    case Kind::project: return u"project:"_s + lowerText(m_projectId);
    case Kind::pinned: {
        QStringList ids;
        // A QSet has no dependable order, and it can differ between runs. Without the sort, the
        // same pinned notes could give another key next time, and the chat stored under the old
        // one would not be found.
        for (const QUuid &id : m_pinned)
            ids.append(lowerText(id));
        std::sort(ids.begin(), ids.end());
        return u"pinned:"_s + ids.join(u',');
    }
    case Kind::everything: break;
    }
    return u"everything"_s;
}

size_t qHash(const AskSessionScope &scope, size_t seed) noexcept
{
    return qHash(scope.key(), seed);
}

} // namespace quorvel
