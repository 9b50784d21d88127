#pragma once

#include "support/WatchedRead.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// The URL schemes the desktop's programs handle, for the user-interface thread: the associations (SchemeHandlers)
// are read on a worker (once the main window has drawn, or at the first question before that) and read again when
// one of their files or folders changes. A question answers at once from the last read; before the first has ended
// it has no answer, so the caller neither says nothing handles a link nor takes it for handled.
class SchemeHandlerIndex final : public QObject
{
    Q_OBJECT

public:
    // As SchemeHandlers: the XDG config directories and data directories, the user's first.
    SchemeHandlerIndex(QStringList configDirs, QStringList dataDirs, QObject *parent = nullptr);

    // Over the session's XDG directories.
    static SchemeHandlerIndex &session();

    // Whether a program handles `scheme`; none before the first read has ended.
    std::optional<bool> handles(const QString &scheme) const;
    bool isRead() const { return m_handled.has_value(); }
    // Reads the files again: now, or once the read under way ends.
    void refresh() { m_reads.refresh(); }

Q_SIGNALS:
    // A read ended; the answers may differ from the ones before.
    void changed();

private:
    QStringList keep(QSet<QString> handled);

    QStringList m_configDirs;
    QStringList m_dataDirs;
    std::optional<QSet<QString>> m_handled;
    // Last: made once the directories are, and gone before the schemes its reads keep.
    mutable WatchedRead m_reads;
};

} // namespace quorvel
