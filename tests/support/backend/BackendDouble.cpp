/*
 * Plays an HTTP and WebSocket backend on a loopback port, answering from replies a test scripts
 * beforehand and recording what it receives. Bytes from a connection are buffered until a request
 * is complete; the request is recorded, matched to an exact route or else to the longest prefix,
 * and its reply shaped and written. Replies can also be parked as held, streaming or trickling,
 * and the test then moves them on by separate calls. A connection that asks for an upgrade goes to
 * a WebSocket server, whose messages are recorded and answered by event name. It all runs on
 * signals, so the event loop has to turn.
 */
#include "BackendDouble.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>

#include <algorithm>

namespace quorvel::test {

using Json = nlohmann::ordered_json;

// Answers the first header of that name in any letter case; a missing header and one with an empty
// value look the same.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

Json RecordedRequest::json() const
{
    // With exceptions switched off, a body that is not JSON gives a discarded value instead of a
    // throw.
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

// Reads the ids out of the query's id filter in lower case, so they compare whatever case the
// client wrote. Any other filter, or none, gives an empty list.
QStringList RecordedRequest::idsNamed() const
{
    const QString id = QUrlQuery(QString::fromUtf8(rawQuery)).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    if (id.startsWith(QStringLiteral("eq.")))
        return {id.mid(3).toLower()};
    if (!id.startsWith(QStringLiteral("in.(")) || !id.endsWith(u')'))
        return {};
    // For in.("A1","b2"), mid(4) drops the opening in.( and chopped(1) the closing bracket;
    // without the quotes the split gives a1 and b2.
    return id.mid(4).chopped(1).remove(u'"').toLower().split(u',');
}

ScriptedReply ScriptedReply::json(int status, const Json &body)
{
    const std::string text = body.dump();
    return ScriptedReply{status, QByteArray(text.data(), qsizetype(text.size()))};
}

// Sets the headers itself, where json() leaves the ones ScriptedReply declares by default.
ScriptedReply ScriptedReply::html(int status, QByteArray body)
{
    return ScriptedReply{.status = status, .body = std::move(body), .headers = {{"Content-Type", "text/html"}}};
}

ScriptedReply ScriptedReply::noRowChanged()
{
    ScriptedReply reply = json(200, Json::array());
    // No range and a total of zero. describeRows leaves a Content-Range that is already there
    // alone, while capRows writes its own in its place.
    reply.headers.append(QPair<QByteArray, QByteArray>("Content-Range", "*/0"));
    return reply;
}

ScriptedReply ScriptedReply::oneRowChanged()
{
    // Json::array makes the outer braces a list, so the body is a list holding one object with an
    // id.
    return json(200, Json::array({{{"id", "00000000-0000-4000-8000-000000000001"}}}));
}

// Works on its own copy of the reply. The request is still recorded and its answer built on
// arrival; only the writing waits for releaseHeldReplies or releaseHeldReply.
ScriptedReply ScriptedReply::heldUntilReleased(ScriptedReply reply)
{
    reply.hold = true;
    return reply;
}

// The body is HTML, so a client that parses every answer as JSON meets one it cannot read.
ScriptedReply ScriptedReply::nginxUnavailable()
{
    return html(503, "<html>\r\n<head><title>503 Service Temporarily Unavailable</title></head>\r\n<body>\r\n"
                     "<center><h1>503 Service Temporarily Unavailable</h1></center>\r\n<hr><center>nginx</center>\r\n"
                     "</body>\r\n</html>\r\n");
}

BackendDouble::BackendDouble()
    : m_server(std::make_unique<QTcpServer>())
    , m_webSockets(std::make_unique<QWebSocketServer>(QStringLiteral("backend-double"), QWebSocketServer::NonSecureMode))
{
    // Port 0 lets the system pick a free port, which url() reads back. The WebSocket server never
    // listens itself; onReadable hands it connections accepted here.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server.get(), &QTcpServer::newConnection, this, &BackendDouble::onNewConnection);
    connect(m_webSockets.get(), &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_webSockets->nextPendingConnection()) {
            // Counts finished handshakes, while m_socketAttempts counts upgrade requests, the
            // refused ones included.
            ++m_socketConnections;
            m_sockets.append(socket);
            m_socketUrls.append(socket->requestUrl());
            connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) { onSocketText(socket, text); });
            connect(socket, &QWebSocket::disconnected, this, [this, socket] {
                // Taken off the list before it is deleted, so that the loops over m_sockets never
                // meet a dead pointer.
                m_sockets.removeAll(socket);
                socket->deleteLater();
            });
        }
    });
}

BackendDouble::~BackendDouble()
{
    // These sockets are children of m_server and go down with it. Closing then could still signal
    // disconnected, whose handler uses m_buffers, so the handlers are cut off first.
    const auto connections = m_server->findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : connections)
        socket->disconnect(this);
    for (QWebSocket *socket : std::as_const(m_sockets)) {
        // Without this, abort() would run the disconnected handler, which removes from m_sockets
        // while this loop walks it.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

QUrl BackendDouble::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

void BackendDouble::on(const QByteArray &method, const QByteArray &path, ScriptedReply reply)
{
    // The reply is captured by value, so the same one can answer again and again.
    on(method, path, [reply](const RecordedRequest &) { return reply; });
}

// Replies to one method and path queue up, and the last one repeats: after A and B, requests get
// A, B, B. A C added then answers next; a C added while only A had been used waits behind B. The
// path is matched without its query.
void BackendDouble::on(const QByteArray &method, const QByteArray &path, Handler handler)
{
    Route &route = m_routes[method + ' ' + path];
    // Once the script ran out (its last reply has answered), new replies replace it.
    if (route.lastUsed) {
        route.handlers.clear();
        route.lastUsed = false;
    }
    route.handlers.append(std::move(handler));
}

// Drops the whole script of the route, replies not yet played included, and starts a new one.
void BackendDouble::replace(const QByteArray &method, const QByteArray &path, Handler handler)
{
    Route &route = m_routes[method + ' ' + path];
    route.handlers.clear();
    route.lastUsed = false;
    route.handlers.append(std::move(handler));
}

// Keeps one handler per prefix, which is not used up by answering; a second call for the same
// prefix takes its place. An exact route with a script goes before it.
void BackendDouble::onPrefix(const QByteArray &method, const QByteArray &prefix, Handler handler)
{
    m_prefixRoutes[method + ' ' + prefix] = std::move(handler);
}

QList<RecordedRequest> BackendDouble::requestsUnder(const QByteArray &method, const QByteArray &prefix) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_requests) {
        if (request.method == method && request.path.startsWith(prefix))
            matching.append(request);
    }
    return matching;
}

// Compares the path without its query, which stays in rawQuery. The requests come in the order
// they were received.
QList<RecordedRequest> BackendDouble::requestsTo(const QByteArray &method, const QByteArray &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_requests) {
        if (request.method == method && request.path == path)
            matching.append(request);
    }
    return matching;
}

void BackendDouble::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The buffers are keyed by the socket's address, so an entry left behind could pass
            // old bytes to a later socket at the same address.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

// One call may bring part of a request or several at once. Whole requests are cut from the front
// of the buffer, and the rest stays for the next call.
void BackendDouble::onReadable(QTcpSocket *socket)
{
    // A WebSocket upgrade goes to the WebSocket server before we consume any byte.
    if (!m_buffers.contains(socket)) {
        // Peeking leaves the bytes in the socket, where the WebSocket server has to find the
        // handshake to read it itself.
        const QByteArray head = socket->peek(4096);
        if (head.contains("\r\n\r\n") && head.toLower().contains("upgrade: websocket")) {
            // Takes off both handlers set in onNewConnection; otherwise this method would go on
            // reading bytes that now belong to the WebSocket server.
            socket->disconnect(this);
            ++m_socketAttempts;
            if (refuseSockets) {
                // The client gets no HTTP answer, just a dropped connection.
                socket->abort();
                socket->deleteLater();
                return;
            }
            // The raw connection is kept for closeSocketsMidFrame, which writes beneath the
            // WebSocket layer.
            m_upgradedConnections.append(socket);
            m_webSockets->handleConnection(socket);
            return;
        }
    }
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        RecordedRequest request;
        // GET /a?b=1 HTTP/1.1 gives the method GET, the path /a and the raw query b=1. value()
        // answers an empty array for a missing part, so a short line does not read out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype question = target.indexOf('?');
        request.path = question < 0 ? target : target.left(question);
        request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
        // Stays 0 without a Content-Length, and the request is then taken to have no body.
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The 4 is the blank line's own length: with end 100 and a body of 20, the buffer needs
        // 124 bytes. Until they are there nothing is removed, and the head is parsed again on the
        // next call.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        // Recorded before it is answered, so silent and held requests show up as well, and a
        // handler finds its own request already listed.
        m_requests.append(request);
        answer(socket, request);
        // A truncated reply closes the connection inside answer(), and the disconnected handler
        // removes this socket's entry from m_buffers, so the reference to it must not be used
        // again.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

namespace {

// `body` parsed. A long list answered page by page is parsed once: reading megabytes of JSON for every page
// would make the double a server that takes a second a page.
const Json &parsedRows(const QByteArray &body)
{
    struct Parsed
    {
        QByteArray body;
        Json rows;
    };
    constexpr qsizetype kept = 256 * 1024;
    // Remembers just the latest long body. The reference returned stays good until the next call
    // on this thread, so a caller has to finish with it before then.
    thread_local Parsed last;
    thread_local Json small;
    if (body.size() < kept) {
        // Bodies under 256 KiB are parsed each time and leave the remembered long one in place.
        small = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        return small;
    }
    if (last.body != body)
        last = Parsed{body, Json::parse(body.constBegin(), body.constEnd(), nullptr, false)};
    return last.rows;
}

// The rows of `reply` the request's offset, limit or Range header and the server's row cap let through.
void capRows(ScriptedReply &reply, const RecordedRequest &request, qsizetype maxRows, bool counts)
{
    // Table reads and function calls are the ones paged; other writes, error statuses and streams
    // pass through unchanged.
    const bool rows = request.path.startsWith("/rest/v1/")
                      && (request.method == "GET" || (request.method == "POST" && request.path.startsWith("/rest/v1/rpc/")));
    if (!rows || reply.status < 200 || reply.status > 299 || reply.stream)
        return;
    const Json &all = parsedRows(reply.body);
    if (!all.is_array())
        return;
    qint64 from = 0;
    std::optional<qint64> limit;
    for (const QByteArray &item : request.rawQuery.split('&')) {
        const qsizetype equals = item.indexOf('=');
        const QByteArray name = item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        if (name == "offset")
            from = value.toLongLong();
        else if (name == "limit")
            limit = value.toLongLong();
    }
    // A Range header goes before offset and limit: 10-19 gives from 10 and a limit of 10. An open
    // end such as 10- sets the start alone and keeps the query's limit.
    if (const QByteArray range = request.header("Range"); !range.isEmpty()) {
        const QList<QByteArray> ends = range.split('-');
        from = ends.value(0).toLongLong();
        if (!ends.value(1).isEmpty())
            limit = ends.value(1).toLongLong() - from + 1;
    }
    const qint64 total = qint64(all.size());
    // Of 25 rows, from 20 with a limit of 10 and a cap of 1000, the smallest of 10, 1000 and 5
    // leaves 5 rows. A start beyond the end makes the difference negative, and the 0 turns that
    // into an empty page.
    const qint64 count = std::max<qint64>(0, std::min({limit.value_or(total), qint64(maxRows), total - from}));
    Json page = Json::array();
    for (qint64 i = from; i < from + count; ++i)
        page.push_back(all[size_t(i)]);
    const std::string text = page.dump();
    reply.body = QByteArray(text.data(), qsizetype(text.size()));
    // The total counts all scripted rows, not the page, and is told only if the request asked for
    // it and `counts` allows it.
    const QByteArray totalText = counts && request.header("Prefer").contains("count=exact") ? QByteArray::number(total) : "*";
    const QByteArray sent = count > 0 ? QByteArray::number(from) + '-' + QByteArray::number(from + count - 1) : "*";
    // A range scripted with the full list would no longer fit the page.
    reply.headers.removeIf([](const auto &header) { return header.first.compare("Content-Range", Qt::CaseInsensitive) == 0; });
    reply.headers.append({"Content-Range", sent + '/' + totalText});
}

// The Content-Range PostgREST sends with rows answered whole: from the request's offset, the total when
// the request asked for a count.
void describeRows(ScriptedReply &reply, const RecordedRequest &request, bool counts)
{
    const bool rows = request.path.startsWith("/rest/v1/")
                      && (request.method == "GET" || (request.method == "POST" && request.path.startsWith("/rest/v1/rpc/")));
    if (!rows || reply.bareRows || reply.status < 200 || reply.status > 299 || reply.stream)
        return;
    // A range the script set itself stands.
    if (std::any_of(reply.headers.cbegin(), reply.headers.cend(),
                    [](const auto &header) { return header.first.compare("Content-Range", Qt::CaseInsensitive) == 0; }))
        return;
    // A cheap look at the first character spares parsing bodies that cannot be lists.
    if (!reply.body.trimmed().startsWith('['))
        return;
    const Json &all = parsedRows(reply.body);
    if (!all.is_array())
        return;
    // No row is dropped here: offset merely shifts the numbers told, and limit helps decide
    // whether the total is known.
    qint64 from = 0;
    std::optional<qint64> limit;
    for (const QByteArray &item : request.rawQuery.split('&')) {
        if (item.startsWith("offset="))
            from = item.mid(7).toLongLong();
        else if (item.startsWith("limit="))
            limit = item.mid(6).toLongLong();
    }
    const qint64 count = qint64(all.size());
    // Fewer rows than asked are the last; as many as asked say nothing of what follows.
    const bool last = !limit || count < *limit;
    const QByteArray total = last && counts && request.header("Prefer").contains("count=exact") ? QByteArray::number(from + count) : "*";
    const QByteArray sent = count > 0 ? QByteArray::number(from) + '-' + QByteArray::number(from + count - 1) : "*";
    reply.headers.append({"Content-Range", sent + '/' + total});
}

} // namespace

void BackendDouble::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    // Stands when neither an exact route nor a prefix matches, so an unscripted call shows up as a
    // 404.
    ScriptedReply reply = ScriptedReply::json(404, Json{{"message", "no scripted reply"}});
    auto route = m_routes.find(request.method + ' ' + request.path);
    if (route != m_routes.end() && !route->handlers.isEmpty()) {
        reply = route->handlers.first()(request);
        // The last handler is kept to repeat, and lastUsed tells on() that the next one added
        // starts a new script.
        if (route->handlers.size() > 1)
            route->handlers.removeFirst();
        else
            route->lastUsed = true;
    } else {
        const QByteArray key = request.method + ' ' + request.path;
        auto chosen = m_prefixRoutes.cend();
        for (auto prefix = m_prefixRoutes.cbegin(); prefix != m_prefixRoutes.cend(); ++prefix) {
            // The longest prefix wins: with GET /rest/v1/ and GET /rest/v1/rpc/ both set, a read
            // of /rest/v1/rpc/x goes to the second.
            if (key.startsWith(prefix.key()) && (chosen == m_prefixRoutes.cend() || prefix.key().size() > chosen.key().size()))
                chosen = prefix;
        }
        if (chosen != m_prefixRoutes.cend())
            reply = chosen.value()(request);
    }
    // Nothing is written and the connection stays open, so the client is left waiting.
    if (reply.silent)
        return;
    // A positive maxRows cuts pages, 0 answers rows whole with a range told, and a negative one
    // does neither.
    if (maxRows > 0 && !reply.bareRows)
        capRows(reply, request, maxRows, countsCappedRows);
    else if (maxRows == 0)
        describeRows(reply, request, countsCappedRows);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    for (const auto &[name, value] : std::as_const(reply.headers))
        out += name + ": " + value + "\r\n";
    // A HEAD answer announces the body's length but carries no body.
    const bool head = request.method == "HEAD";
    if (reply.stream) {
        // Just the head goes out now; the reply's body is not used. The content comes from
        // sendStreamChunk until endStreams or cutStreams.
        out += "Transfer-Encoding: chunked\r\n\r\n";
        socket->write(out);
        socket->flush();
        m_streams.append(QPointer<QTcpSocket>(socket));
        return;
    }
    // Truncated and stalled replies promise more than they send: a body of 20 bytes is announced
    // as 50. A truncated one then closes the connection, while a stalled one leaves it open with
    // 30 bytes owed.
    const qsizetype announced = reply.truncate || reply.stall ? reply.body.size() * 2 + 10 : reply.body.size();
    out += "Content-Length: " + QByteArray::number(announced) + "\r\n\r\n";
    // The head goes out whole, and trickleBytes sends the body byte by byte.
    if (reply.trickle && !head) {
        socket->write(out);
        m_trickling.append({QPointer<QTcpSocket>(socket), reply.body});
        return;
    }
    if (!head)
        out += reply.body;
    if (reply.hold) {
        // The finished bytes are kept beside a QPointer, which turns null if the client's socket
        // is deleted before the release.
        m_held.append({QPointer<QTcpSocket>(socket), out});
        return;
    }
    socket->write(out);
    if (reply.truncate) {
        socket->flush();
        socket->disconnectFromHost();
    }
}

void BackendDouble::releaseHeldReplies()
{
    // Emptied before writing, so a reply held in the meantime waits for the next release.
    const auto held = std::exchange(m_held, {});
    for (const auto &[socket, bytes] : held) {
        if (socket)
            socket->write(bytes);
    }
}

// Counts in the order the replies were held. Releasing one moves those after it down by one; an
// index out of range does nothing.
void BackendDouble::releaseHeldReply(qsizetype index)
{
    if (index < 0 || index >= m_held.size())
        return;
    const auto [socket, bytes] = m_held.takeAt(index);
    if (socket)
        socket->write(bytes);
}

// Sends one byte on each trickling reply and answers how many are left over all of them: two
// replies with 3 bytes each give 4. Replies whose socket is gone do not count, so 0 means there is
// nothing more to send.
qsizetype BackendDouble::trickleBytes()
{
    qsizetype left = 0;
    for (auto &[socket, rest] : m_trickling) {
        if (!socket || rest.isEmpty())
            continue;
        socket->write(rest.left(1));
        // Pushes the byte out now instead of letting it gather with the next one.
        socket->flush();
        rest.remove(0, 1);
        left += rest.size();
    }
    return left;
}

qsizetype BackendDouble::openStreamCount() const
{
    return std::count_if(m_streams.cbegin(), m_streams.cend(), [](const QPointer<QTcpSocket> &socket) {
        return socket && socket->state() == QAbstractSocket::ConnectedState;
    });
}

void BackendDouble::sendStreamChunk(const QByteArray &bytes)
{
    // A chunk of size zero ends a chunked body, so empty bytes must not be sent as one.
    if (bytes.isEmpty())
        return;
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_streams)) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        // The chunk's size is written in hexadecimal: 26 bytes go out under 1a.
        socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        socket->flush();
    }
}

void BackendDouble::endStreams()
{
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_streams, {})) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        // The zero chunk marks the body as complete, so the client sees a proper end, unlike after
        // cutStreams.
        socket->write("0\r\n\r\n");
        socket->flush();
        socket->disconnectFromHost();
    }
}

void BackendDouble::cutStreams()
{
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_streams, {})) {
        // Closes without the zero chunk, so the client can tell that the body broke off.
        if (socket)
            socket->abort();
    }
}

// Counts the replies that still have a socket and bytes left for trickleBytes to send.
qsizetype BackendDouble::tricklingReplyCount() const
{
    return std::count_if(m_trickling.cbegin(), m_trickling.cend(),
                         [](const auto &trickle) { return trickle.first && !trickle.second.isEmpty(); });
}

bool BackendDouble::trickledBytesSent() const
{
    // Asks whether the sockets have passed on what was written to them, not whether the bodies are
    // finished. Sockets that are gone count as done, and so does an empty list.
    return std::all_of(m_trickling.cbegin(), m_trickling.cend(),
                       [](const auto &trickle) { return !trickle.first || trickle.first->bytesToWrite() == 0; });
}

// Sums the bytes received that do not yet make up a whole request, since onReadable cuts complete
// ones out of the buffers.
qint64 BackendDouble::bytesInFlight() const
{
    qint64 total = 0;
    for (const QByteArray &buffer : m_buffers)
        total += buffer.size();
    return total;
}

void BackendDouble::onSocketText(QWebSocket *socket, const QString &text)
{
    const Json message = Json::parse(text.toStdString(), nullptr, false);
    // Recorded before the check, so text that is not JSON is kept too, as a discarded value;
    // socketMessages passes over it.
    m_socketMessages.append(message);
    if (!message.is_object())
        return;
    const std::string event = message.value("event", "");
    const auto reply = [&](const Json &payload) {
        // Echoes the topic and ref of the message, by which the client matches the answer to what
        // it sent.
        Json out = {{"topic", message.value("topic", "")}, {"event", "phx_reply"}, {"payload", payload}, {"ref", message.value("ref", Json())}};
        socket->sendTextMessage(QString::fromStdString(out.dump()));
    };
    if (event == "heartbeat" && answerHeartbeats)
        reply({{"status", "ok"}, {"response", Json::object()}});
    else if (event == "phx_join" && answerJoin)
        reply(answerJoin(message.value("payload", Json::object())));
    else if (event == "phx_join" && autoAcceptJoins)
        reply({{"status", "ok"}, {"response", {{"postgres_changes", Json::array()}}}});
    else if (event == "phx_leave")
        reply({{"status", "ok"}, {"response", Json::object()}});
}

QList<Json> BackendDouble::socketMessages(const QString &event) const
{
    QList<Json> matching;
    for (const Json &message : m_socketMessages) {
        if (message.is_object() && message.value("event", "") == event.toStdString())
            matching.append(message);
    }
    return matching;
}

int BackendDouble::openSockets() const
{
    return int(m_sockets.size());
}

void BackendDouble::sendToSockets(const Json &message)
{
    // Goes to every open socket, whatever topics it has joined.
    for (QWebSocket *socket : std::as_const(m_sockets))
        socket->sendTextMessage(QString::fromStdString(message.dump()));
}

void BackendDouble::dropSockets()
{
    // Walks a copy, because abort() runs the disconnected handler, which removes the socket from
    // m_sockets.
    const auto sockets = m_sockets;
    for (QWebSocket *socket : sockets)
        socket->abort();
}

void BackendDouble::closeSocketsMidFrame()
{
    // FIN + text opcode, 16-bit length 1000, then only a few payload bytes.
    const QByteArray partial = QByteArray::fromHex("817e03e8") + QByteArray(R"({"topic":"realtime:)");
    const auto connections = m_upgradedConnections;
    // Emptied so that each connection is cut once; those upgraded later start a new list.
    m_upgradedConnections.clear();
    for (const QPointer<QTcpSocket> &connection : connections) {
        if (!connection || connection->state() != QAbstractSocket::ConnectedState)
            continue;
        // Written to the TCP socket directly, past the WebSocket layer: 19 of the 1000 bytes
        // announced, so the client is still waiting for the rest of the frame when the connection
        // closes.
        connection->write(partial);
        connection->disconnectFromHost(); // after the partial frame is written
    }
}

} // namespace quorvel::test
