#pragma once

#include "analytics/BufferedItem.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

class QThreadPool;

namespace quorvel {

class DiskWriteNotices;

// The pre-consent buffer file. Every read, write and deletion runs on one worker thread of its own, in
// the order asked, so the callers (the UI thread) never wait for the disk. Items the disk would not take
// (a full disk; the earlier file stays whole) are held and written with the next append, or replayed.
class AnalyticsPrebuffer final : public QObject
{
    Q_OBJECT

public:
    static constexpr int cap = 300;

    // An empty path: no buffer, every operation does nothing.
    explicit AnalyticsPrebuffer(QString path, QObject *parent = nullptr);
    ~AnalyticsPrebuffer() override;

    static QString defaultPath();
    const QString &path() const { return m_path; }
    // Says through `notices` when the file could not be rewritten.
    void tellWhenNotKept(DiskWriteNotices &notices) { m_notices = &notices; }

    // Appends unless the file holds `cap` items already (the newest is lost).
    void append(BufferedItem item);
    // Reads the items and deletes the file; `deliver` runs on this object's thread with them. An empty
    // or damaged file is left in place and `deliver` is not called.
    void replay(std::function<void(QList<BufferedItem>)> deliver);
    void remove();
    // Blocks until the queued file work is done: tests and the end of the process.
    void waitUntilIdle();

private:
    void reportWrite(bool kept);

    QString m_path;
    DiskWriteNotices *m_notices = nullptr;
    // Touched by the queue's one thread only.
    std::shared_ptr<QList<BufferedItem>> m_unwritten = std::make_shared<QList<BufferedItem>>();
    std::unique_ptr<QThreadPool> m_queue;
};

} // namespace quorvel
