#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The reach of an Ask chat: one project's notes, the pinned notes, or everything. Only its key is stored.
class AskSessionScope
{
public:
    enum class Kind { project, pinned, everything };

    static AskSessionScope project(const QUuid &projectId);
    static AskSessionScope pinned(const QSet<QUuid> &noteIds);
    static AskSessionScope everything();
    // Pinned notes win over a project; with neither, everything.
    static AskSessionScope make(const std::optional<QUuid> &projectId, const QSet<QUuid> &pinnedNoteIds);

    Kind kind() const { return m_kind; }
    const QUuid &projectId() const { return m_projectId; }
    const QSet<QUuid> &pinnedNoteIds() const { return m_pinned; }

    // "project:<id>", "pinned:<id>,<id>" (sorted) or "everything"; ids in lower case.
    QString key() const;

    friend bool operator==(const AskSessionScope &, const AskSessionScope &) = default;

private:
    AskSessionScope(Kind kind, QUuid projectId, QSet<QUuid> pinned);

    Kind m_kind = Kind::everything;
    QUuid m_projectId;
    QSet<QUuid> m_pinned;
};

size_t qHash(const AskSessionScope &scope, size_t seed = 0) noexcept;

} // namespace quorvel
