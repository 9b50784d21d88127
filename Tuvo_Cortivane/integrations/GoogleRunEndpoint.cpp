#include "GoogleRunEndpoint.h"

#include "google/GoogleMCP.h"
#include "GoogleMCPServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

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

GoogleRunEndpoint::GoogleRunEndpoint(const QString &folder)
    : m_folder(folder + u'/' + runPrefix + u"XXXXXX"_s)
{
}

QString GoogleRunEndpoint::runsFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QDir::isAbsolutePath(runtime)
                               ? runtime + u"/quorvel-mcp"_s
                               : QDir::tempPath() + u"/quorvel-mcp-"_s + QString::number(::getuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return ownPrivateFolder(folder) ? folder : QString();
}

void GoogleRunEndpoint::removeLeftovers()
{
    const QString folder = runsFolder();
    if (folder.isEmpty())
        return;
    const QDir runs(folder);
    for (const QString &name : runs.entryList({runPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString path = runs.filePath(name);
        if (ownPrivateFolder(path))
            QDir(path).removeRecursively();
    }
}

GoogleRunEndpoint::~GoogleRunEndpoint()
{
    if (m_server)
        m_server->stop();
    if (!m_configFile.isEmpty())
        QFile::remove(m_configFile);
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
