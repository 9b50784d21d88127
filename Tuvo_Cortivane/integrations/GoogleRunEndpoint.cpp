#include "integrations/GoogleRunEndpoint.h"

#include "google/GoogleMCP.h"
#include "integrations/GoogleMCPServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace Qt::StringLiterals;

namespace quorvel {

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
    std::shared_ptr<GoogleRunEndpoint> endpoint(new GoogleRunEndpoint);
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
