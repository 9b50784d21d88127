#pragma once

#include "google/GoogleReadTools.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace quorvel {

class GoogleMCPServer;

// A run's Google endpoint: the MCP server and the claude tool's configuration in a 0600 file inside a
// private 0700 folder (the command line is readable by every local user, so the bearer stays off it).
// Both go when the endpoint is dropped.
class GoogleRunEndpoint
{
public:
    ~GoogleRunEndpoint();

    // None when the listener or the file can't be made.
    static std::shared_ptr<GoogleRunEndpoint> start(GoogleReadTools tools);

    const QString &url() const { return m_url; }
    const QString &bearer() const { return m_bearer; }
    const QString &configFile() const { return m_configFile; }
    const std::shared_ptr<GoogleReadLog> &log() const;

private:
    GoogleRunEndpoint() = default;

    std::unique_ptr<GoogleMCPServer> m_server;
    QTemporaryDir m_folder;
    QString m_url;
    QString m_bearer;
    QString m_configFile;
};

} // namespace quorvel
