#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <optional>

namespace quorvel {

// Files this computer keeps for the user (histories, drafts): written whole and atomically, readable by
// the user alone (a damaged one goes aside through setDamagedFileAside).
namespace StoredFile {

// Through a temporary file renamed over `path`, 0600; false when nothing was written.
bool writeAtomically(const QString &path, const QByteArray &bytes);
// Creates the folder user-only when it is missing; false when it cannot be made.
bool ensureFolder(const QString &folder);

} // namespace StoredFile

// One worker that brings files to the newest content asked for: a change that comes while an older one
// waits for the same file replaces it, so a burst of edits costs one write of the last content.
class LatestFileWriter
{
public:
    struct Job
    {
        QString path;
        // None: remove the file.
        std::optional<QByteArray> bytes;
    };

    LatestFileWriter();
    ~LatestFileWriter();

    void submit(Job job);
    // Returns once everything submitted so far is on disk.
    void wait() const;

private:
    void drain();

    QThreadPool m_pool;
    QMutex m_mutex;
    // The newest content per file; none removes it.
    QMap<QString, std::optional<QByteArray>> m_pending;
    bool m_running = false;
};

} // namespace quorvel
