#include "support/StoredFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace quorvel {

namespace {

constexpr QFile::Permissions userOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

bool StoredFile::writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(userOnly);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool StoredFile::ensureFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, userOnly | QFile::ExeOwner);
    return true;
}

LatestFileWriter::LatestFileWriter()
{
    m_pool.setMaxThreadCount(1);
}

LatestFileWriter::~LatestFileWriter()
{
    m_pool.waitForDone();
}

void LatestFileWriter::submit(Job job)
{
    QMutexLocker lock(&m_mutex);
    m_pending.insert(job.path, std::move(job.bytes));
    if (m_running)
        return;
    m_running = true;
    m_pool.start([this] { drain(); });
}

void LatestFileWriter::wait() const
{
    const_cast<QThreadPool &>(m_pool).waitForDone();
}

void LatestFileWriter::drain()
{
    for (;;) {
        QMap<QString, std::optional<QByteArray>> jobs;
        {
            QMutexLocker lock(&m_mutex);
            jobs.swap(m_pending);
            if (jobs.isEmpty()) {
                m_running = false;
                return;
            }
        }
        for (auto job = jobs.cbegin(); job != jobs.cend(); ++job) {
            if (job.value())
                StoredFile::writeAtomically(job.key(), *job.value());
            else
                QFile::remove(job.key());
        }
    }
}

} // namespace quorvel
