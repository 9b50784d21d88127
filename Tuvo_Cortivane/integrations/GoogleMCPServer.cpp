/*
 * Serves one run's read tools on a loopback address that demands a random bearer token. start()
 * returns the address and the token; a request then goes through handle(), which refuses it with a
 * status or passes its body to GoogleMCP::handle. The listener's handler holds its own copies of
 * the expected header and the tools, so it never reaches back into this object.
 */
#include "GoogleMCPServer.h"

#include "google/GoogleMCP.h"
#include "google/GoogleOAuth.h"
#include "LoopbackServer.h"

using namespace Qt::StringLiterals;

namespace quorvel {

GoogleMCPServer::GoogleMCPServer(GoogleReadTools tools)
    : m_bearer(GoogleOAuth::randomToken(32))
    , m_tools(std::move(tools))
{
}

GoogleMCPServer::~GoogleMCPServer() = default;

QPair<QString, QString> GoogleMCPServer::start()
{
    // The scheme is part of the compared value: for a token "abc", "Bearer abc" matches while
    // "bearer abc" and "abc" do not.
    const QString expected = u"Bearer "_s + m_bearer;
    auto loop = std::make_unique<LoopbackServer>([expected, tools = m_tools](LoopbackHTTP::Request request) {
        return handle(expected, tools, std::move(request));
    });
    const quint16 port = loop->start();
    // Kept only once start() has returned; if it throws, the local pointer destroys the listener
    // and m_loop is unchanged.
    m_loop = std::move(loop);
    return {u"http://127.0.0.1:%1/mcp"_s.arg(port), m_bearer};
}

void GoogleMCPServer::stop()
{
    if (m_loop)
        m_loop->stop();
    m_loop.reset();
}

bool GoogleMCPServer::sameSecret(const QString &given, const QString &expected)
{
    // Constant time over the expected length: a wrong guess says nothing about where it went wrong.
    const QByteArray a = given.toUtf8();
    const QByteArray b = expected.toUtf8();
    // The loop covers only the expected length, so a longer value must be caught here: "abcd"
    // against "abc" agrees in all three compared bytes.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (qsizetype i = 0; i < b.size(); ++i)
        difference |= static_cast<unsigned char>(b[i] ^ (i < a.size() ? a[i] : 0));
    return difference == 0;
}

QCoro::Task<LoopbackHTTP::Response> GoogleMCPServer::handle(QString expected, GoogleReadTools tools,
                                                            LoopbackHTTP::Request request)
{
    if (request.path() != u"/mcp"_s)
        co_return LoopbackHTTP::Response{404, std::nullopt, {}};
    const auto authorization = request.headers.constFind(u"authorization"_s);
    if (authorization == request.headers.cend() || !sameSecret(*authorization, expected))
        co_return LoopbackHTTP::Response{401, std::nullopt, {}};
    if (request.method != u"POST"_s)
        co_return LoopbackHTTP::Response{405, std::nullopt, {}};
    const std::optional<QByteArray> reply = co_await GoogleMCP::handle(request.body, tools);
    if (!reply)
        co_return LoopbackHTTP::Response{202, std::nullopt, {}};
    co_return LoopbackHTTP::Response{200, u"application/json"_s, *reply};
}

} // namespace quorvel
