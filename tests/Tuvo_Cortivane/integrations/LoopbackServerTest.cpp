/*
 * Talks to GoogleMCPServer and LoopbackServer over raw TCP sockets, so the exact bytes of requests
 * and answers are under test rather than an HTTP client's reading of them. Each request is built
 * as text, sent through loopbackExchange, and judged by its status or its full answer. The
 * exchange ends when the server closes the connection, so the tests rely on one answer per
 * connection. All waiting spins the test thread's event loop, because the client sockets make
 * progress through it.
 */
#include "integrations/GoogleMCPServer.h"
#include "integrations/LoopbackServer.h"

#include "google/GoogleReadLog.h"
#include "google/GoogleReadTools.h"
#include "support/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QTcpSocket>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvel::test {
namespace {

using namespace Qt::StringLiterals;

// Checks the condition before the first spin, so one that already holds returns at once. False
// means the ceiling passed with the condition still unmet; callers wrap the call in EXPECT_TRUE to
// report that.
bool loopbackSpinUntil(const std::function<bool()> &done, int ceilingMs = 20'000)
{
    QDeadlineTimer deadline(ceilingMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Sends the segments one by one on a raw connection and returns all the server sent before it closed.
QByteArray loopbackExchange(quint16 port, const QList<QByteArray> &segments, bool closeAfterSending = false)
{
    QTcpSocket socket;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(loopbackSpinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    for (const QByteArray &segment : segments) {
        socket.write(segment);
        // Waits for Qt's write buffer to empty before the next segment is queued, since segments
        // queued together could go out as one write and the split would not be tested.
        EXPECT_TRUE(loopbackSpinUntil([&] { return socket.bytesToWrite() == 0; }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    if (closeAfterSending)
        socket.disconnectFromHost();
    // The server's close marks the end of the answer. Bytes that arrived before it stay in the
    // socket's buffer, so readAll still returns them once the socket is unconnected.
    EXPECT_TRUE(loopbackSpinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    return socket.readAll();
}

// Header lines are passed without their line ends. Content-Length is computed from the body: the
// 40-byte ping gets "Content-Length: 40", and an empty GET still sends "Content-Length: 0".
QByteArray loopbackPost(const QByteArray &target, const QList<QByteArray> &headerLines, const QByteArray &body,
                        const QByteArray &method = "POST")
{
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray &line : headerLines)
        request += line + "\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return request;
}

GoogleReadTools loopbackTools()
{
    // The read callback answers with an empty body and status 500, so the tools reach no network.
    return GoogleReadTools({u"ann@example.com"_s}, u"UTC"_s, Clock::system(), std::make_shared<GoogleReadLog>(),
                           [](QUrl, QString) -> QCoro::Task<GoogleReadTools::Answer> { co_return {{}, 500}; });
}

// The ping carries an id, so JSON-RPC owes it a reply; the notification below has none, so its
// answer is a bare 202 without a body.
const QByteArray loopbackPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
const QByteArray loopbackNotification = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";

int loopbackStatus(const QByteArray &answer)
{
    // "HTTP/1.1 " is nine characters, so the three digits start at offset 9: "HTTP/1.1 401 ..."
    // gives 401. An empty answer gives 0, which matches no expected status.
    return answer.mid(9, 3).toInt();
}

TEST(LoopbackServerTest, TheEndpointAnswersOnlyItsOwnRunsToken)
{
    // Stays running through the whole test, so its token is a live one of another server and not
    // merely a made-up string when the second server refuses it.
    GoogleMCPServer earlier(loopbackTools());
    const auto [earlierURL, earlierToken] = earlier.start();
    GoogleMCPServer server(loopbackTools());
    const auto [url, token] = server.start();
    const QUrl address(url);
    EXPECT_EQ(address.host(), u"127.0.0.1"_s);
    EXPECT_EQ(address.path(), u"/mcp"_s);
    EXPECT_NE(QUrl(earlierURL).port(), address.port());
    EXPECT_EQ(token.size(), 43);
    EXPECT_TRUE(QRegularExpression(u"^[A-Za-z0-9_-]{43}$"_s).match(token).hasMatch());
    const auto port = static_cast<quint16>(address.port());
    const QByteArray auth = "Authorization: Bearer " + token.toUtf8();

    const QByteArray ok = loopbackExchange(port, {loopbackPost("/mcp", {auth}, loopbackPing)});
    EXPECT_TRUE(ok.startsWith("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n")) << ok.constData();
    EXPECT_TRUE(ok.endsWith(R"({"jsonrpc":"2.0","id":1,"result":{}})")) << ok.constData();
    EXPECT_TRUE(ok.contains("Connection: close\r\n"));

    const QByteArray accepted = loopbackExchange(port, {loopbackPost("/mcp", {auth}, loopbackNotification)});
    EXPECT_EQ(accepted, "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n");

    // The pairs also fix the order of the checks. A GET without a token gets 401, not 405, so the
    // token comes before the method. The last two carry no token and still get 400: the oversized
    // length is refused before any body arrives, and the overlong header before its line ends. The
    // header name may be in any case, but "bearer" or a second space is refused, and a query does
    // not change the path.
    const struct
    {
        QByteArray request;
        int status;
    } cases[] = {
        {loopbackPost("/mcp", {}, loopbackPing), 401},
        {loopbackPost("/mcp", {"Authorization: bearer " + token.toUtf8()}, loopbackPing), 401},
        {loopbackPost("/mcp", {"Authorization: Bearer  " + token.toUtf8()}, loopbackPing), 401},
        {loopbackPost("/mcp", {"Authorization: Bearer " + earlierToken.toUtf8()}, loopbackPing), 401},
        {loopbackPost("/mcp", {"authorization: Bearer " + token.toUtf8()}, loopbackPing), 200},
        {loopbackPost("/mcp/", {auth}, loopbackPing), 404},
        {loopbackPost("/other", {auth}, loopbackPing), 404},
        {loopbackPost("/mcp?x=1", {auth}, loopbackPing), 200},
        {loopbackPost("/mcp", {auth}, {}, "GET"), 405},
        {loopbackPost("/mcp", {}, {}, "GET"), 401},
        {loopbackPost("/mcp", {auth, "Transfer-Encoding: chunked"}, loopbackPing), 400},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 1000001\r\n\r\n", 400},
        {"POST /mcp HTTP/1.1\r\nX-Long: " + QByteArray(32'001, 'a'), 400},
    };
    for (const auto &c : cases) {
        const QByteArray answer = loopbackExchange(port, {c.request});
        EXPECT_EQ(loopbackStatus(answer), c.status) << c.request.left(80).constData();
        if (c.status != 200)
            EXPECT_TRUE(answer.endsWith("Content-Length: 0\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n"))
                << answer.constData();
    }

    // A request in several pieces is put together before it is answered.
    const QByteArray whole = loopbackPost("/mcp", {auth}, loopbackPing);
    // The first cut falls after "POST /mcp " (10 bytes), the second 40 bytes later, right after
    // the word "Authorization", so both the request line and a header arrive split.
    EXPECT_EQ(loopbackStatus(loopbackExchange(port, {whole.left(10), whole.mid(10, 40), whole.mid(50)})), 200);
    // A peer that gives up half way gets nothing.
    EXPECT_EQ(loopbackExchange(port, {whole.left(whole.size() - 3)}, true), QByteArray());

    // The second call checks that stopping a stopped server does no harm. After it the port must
    // refuse connections, not just leave them unanswered.
    server.stop();
    server.stop();
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(loopbackSpinUntil([&] { return late.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(late.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST(LoopbackServerTest, ListensOnLoopbackOnlyInANamedThread)
{
    LoopbackServer server([](LoopbackHTTP::Request) -> QCoro::Task<LoopbackHTTP::Response> {
        co_return LoopbackHTTP::Response{200, u"text/plain"_s, "hi"};
    });
    // Stopping a server that was never started must return without trouble.
    GoogleMCPServer notStarted(loopbackTools());
    notStarted.stop();

    const quint16 port = server.start();
    EXPECT_NE(port, 0);
    EXPECT_TRUE(server.isListening());
    // The request has neither a token nor a Host header, and the handler still answers it: this
    // server leaves such checks to its handler.
    EXPECT_EQ(loopbackStatus(loopbackExchange(port, {"GET / HTTP/1.1\r\n\r\n"})), 200);

    // The system keeps the first 15 bytes of a thread's name.
    QStringList threadNames;
    for (const QString &task : QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(u"/proc/self/task/%1/comm"_s.arg(task));
        // A thread may end between the listing and this open, so a file that cannot be opened is
        // skipped.
        if (comm.open(QIODevice::ReadOnly))
            threadNames << QString::fromUtf8(comm.readAll()).trimmed();
    }
    // The expected name is exactly 15 characters, so it matches any longer thread name that begins
    // with it.
    EXPECT_TRUE(threadNames.contains(u"com.quorvel.mac"_s)) << threadNames.join(u',').toStdString();

    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QTcpSocket outside;
        outside.connectToHost(address, port);
        // Waits for either outcome, so that the check below sees a settled state and not an
        // attempt still under way.
        EXPECT_TRUE(loopbackSpinUntil([&] { return outside.state() == QAbstractSocket::UnconnectedState
                                                || outside.state() == QAbstractSocket::ConnectedState; }));
        EXPECT_NE(outside.state(), QAbstractSocket::ConnectedState) << address.toString().toStdString();
    }
}

} // namespace
} // namespace quorvel::test
