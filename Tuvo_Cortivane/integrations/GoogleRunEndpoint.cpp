#include "GoogleRunEndpoint.h"

#include "google/GoogleMCP.h"
#include "GoogleMCPServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
// A folder of this user's alone: a directory, not a link, owned by us, reachable by nobody else.
bool ownPrivateFolder(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

} // namespace

QString GoogleRunEndpoint::runsFolderPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QDir::isAbsolutePath(runtime)
               ? runtime + u"/quorvel-mcp"_s
               : QDir::tempPath() + u"/quorvel-mcp-"_s + QString::number(::getuid());
}

namespace {

// Gone once no run is left in it; a folder still holding something stays.
void removeIfEmpty(const QString &folder)
{
    if (ownPrivateFolder(folder))
        ::rmdir(QFile::encodeName(folder).constData());
}

// The run folders of this process's endpoints that are still alive.
std::mutex liveRunsMutex;
QSet<QString> &liveRuns()
{
    static QSet<QString> runs;
    return runs;
}
} // namespace

GoogleRunEndpoint::GoogleRunEndpoint(const QString &folder)
    : m_folder(folder + u'/' + runPrefix + u"XXXXXX"_s)
{
}

QString GoogleRunEndpoint::runsFolder()
{
    const QString folder = runsFolderPath();
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return ownPrivateFolder(folder) ? folder : QString();
}

void GoogleRunEndpoint::removeLeftovers()
{
    removeLeftovers(runsFolderPath());
}

int GoogleRunEndpoint::removeLeftovers(const QString &folder)
{
    // Looked at only where a run left it: a start that runs nothing makes no folder.
    if (!ownPrivateFolder(folder))
        return 0;
    // The runtime folder is shared by every process of this user: only runs nobody serves any more go.
    const int removed = OwnerLock::removeUnheldFolders(folder, {runPrefix});
    removeIfEmpty(folder);
    return removed;
}

void GoogleRunEndpoint::removeAtQuit()
{
    QSet<QString> runs;
    {
        const std::lock_guard lock(liveRunsMutex);
        runs.swap(liveRuns());
    }
    for (const QString &path : std::as_const(runs))
        QDir(path).removeRecursively();
    removeIfEmpty(runsFolderPath());
}

GoogleRunEndpoint::~GoogleRunEndpoint()
{
    if (m_server)
        m_server->stop();
    if (!m_configFile.isEmpty())
        QFile::remove(m_configFile);
    if (!m_folder.isValid())
        return;
    {
        const std::lock_guard lock(liveRunsMutex);
        liveRuns().remove(m_folder.path());
    }
    m_folder.remove();
    removeIfEmpty(QFileInfo(m_folder.path()).absolutePath());
}

const std::shared_ptr<GoogleReadLog> &GoogleRunEndpoint::log() const
{
    return m_server->log();
}

std::shared_ptr<GoogleRunEndpoint> GoogleRunEndpoint::start(GoogleReadTools tools)
{
    const QString folder = runsFolder();
    if (folder.isEmpty())
        return nullptr;
    std::shared_ptr<GoogleRunEndpoint> endpoint(new GoogleRunEndpoint(folder));
    if (!endpoint->m_folder.isValid())
        return nullptr;
    // Another process's start passes the folder by while this run is served.
    endpoint->m_held = OwnerLock::forFolder(endpoint->m_folder.path());
    if (!endpoint->m_held.isHeld())
        return nullptr;
    {
        const std::lock_guard lock(liveRunsMutex);
        liveRuns().insert(endpoint->m_folder.path());
    }
    QFile::setPermissions(endpoint->m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    endpoint->m_server = std::make_unique<GoogleMCPServer>(std::move(tools));
    try {
        const auto [url, bearer] = endpoint->m_server->start();
        endpoint->m_url = url;
        endpoint->m_bearer = bearer;
    } catch (...) {
        return nullptr;
    }
    const QByteArray config = GoogleMCP::clientConfig(endpoint->m_url, endpoint->m_bearer).toUtf8();
    QFile file(endpoint->m_folder.filePath(u"mcp.json"_s));
    if (config.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        || file.write(config) != config.size() || !file.flush())
        return nullptr;
    endpoint->m_configFile = file.fileName();
    return endpoint;
}

} // namespace quorvel
