#pragma once

#include "google/GoogleReadTools.h"
#include "google/LoopbackHTTP.h"

#include <QtCore/QPair>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class LoopbackServer;

// The local MCP endpoint of one run: its own bearer token, the run's read tools, a loopback listener
// from start to stop. A request is checked for its path, then its bearer (compared in constant time),
// then for POST.
class GoogleMCPServer
{
public:
    explicit GoogleMCPServer(GoogleReadTools tools);
    ~GoogleMCPServer();

    // ("http://127.0.0.1:<port>/mcp", bearer). Throws when no listener can start.
    QPair<QString, QString> start();
    // Safe before start and twice.
    void stop();

    const std::shared_ptr<GoogleReadLog> &log() const { return m_tools.log(); }

    // Path "/mcp" (a query ignored), then the exact authorization value, then POST.
    static QCoro::Task<LoopbackHTTP::Response> handle(QString expected, GoogleReadTools tools,
                                                      LoopbackHTTP::Request request);
    static bool sameSecret(const QString &given, const QString &expected);

private:
    QString m_bearer;
    GoogleReadTools m_tools;
    std::unique_ptr<LoopbackServer> m_loop;
};

} // namespace quorvel
