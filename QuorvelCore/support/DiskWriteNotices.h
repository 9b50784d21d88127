#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace quorvel {

// Where the stores this computer keeps for the user say that a rewrite could not be finished (a full
// disk): the first failure of each kind of file is told once per run, in words naming what is not kept
// yet; the store holds the values and tries again. UI-thread only.
class DiskWriteNotices : public QObject
{
    Q_OBJECT

public:
    // What a store keeps, as the sentence names it.
    static inline const QString unsavedEdits = QStringLiteral("your unsaved edits");
    static inline const QString drafts = QStringLiteral("your drafts");
    static inline const QString settings = QStringLiteral("your settings");
    static inline const QString waitingRecordings = QStringLiteral("the details of recordings waiting to upload");
    static inline const QString usageData = QStringLiteral("usage data waiting to be sent");

    // Never destroyed: stores may report while the process ends.
    static DiskWriteNotices &shared();

    static QString sentence(const QString &what);

    // A rewrite of `what` could not be finished; the earlier file stays.
    void notKept(const QString &what);
    // Everything of `what` is on disk again.
    void kept(const QString &what);
    bool isUnkept(const QString &what) const { return m_unkept.contains(what); }

Q_SIGNALS:
    // Once per run and kind of file.
    void said(const QString &sentence);

private:
    QSet<QString> m_unkept;
    QSet<QString> m_said;
};

} // namespace quorvel
