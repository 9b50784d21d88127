#pragma once

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

// Keeps a table read from files on a worker so that the user-interface thread answers from memory: the first read
// starts once the main window has drawn (FirstFrameWait), or at the first question before that, and the table is
// read again when one of the files or folders it came from changes. One read at a time: asked for during one, it
// reads once more after it. A read is kept and told from the event loop, never inside the call that asked for it.
// User-interface thread only.
class WatchedRead final : public QObject
{
    Q_OBJECT

public:
    // Run on this thread with what a read found: keeps it and names the files and folders whose change reads again
    // (those that do not exist are left out, so a missing folder is watched through its parent).
    using Keep = std::function<QStringList()>;
    // `read` runs on a worker and may use only what it holds; the Keep it returns runs here, unless this is gone.
    // `tag` names the read in the log when it fails.
    WatchedRead(std::function<Keep()> read, QString tag, QObject *parent = nullptr);

    // Whether a read has ended.
    bool isRead() const { return m_read; }
    // For a question before any read has ended: starts the first one unless one is under way.
    void startFirst();
    // Reads again: now, or once the read under way ends.
    void refresh();

Q_SIGNALS:
    // A read ended and was kept; the answers may differ from the ones before.
    void changed();

private:
    QCoro::Task<> readOnce();
    void watch(const QStringList &paths);

    std::function<Keep()> m_reader;
    QString m_tag;
    QFileSystemWatcher m_watcher;
    bool m_read = false;
    bool m_reading = false;
    bool m_readAgain = false;
};

} // namespace quorvel
