#pragma once

#include <nlohmann/json.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace quorvel::test {

struct RecordedRequest
{
    QByteArray method;
    QByteArray path;        // as sent, still percent-encoded
    QByteArray rawQuery;    // as sent, without "?"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    nlohmann::ordered_json json() const;
    // The rows a read names by `id=eq.<id>` or `id=in.(<id>,…)`, lower-case and unquoted; none for a read that
    // names no row (a page of a list).
    QStringList idsNamed() const;
};

struct ScriptedReply
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers = {{"Content-Type", "application/json"}};
    // Announce a longer body than sent and close: a truncated reply.
    bool truncate = false;
    // Never answer and keep the connection open: a server that hangs (for time limits in virtual time).
    bool silent = false;
    // Announce a longer body than sent and keep the connection open: a transfer that stalls.
    bool stall = false;
    // Kept back until releaseHeldReplies(): a reply still on its way while the test acts.
    bool hold = false;
    // Headers at once, then the body one byte per trickleBytes() call: a slow link that keeps sending.
    bool trickle = false;
    // Headers at once with a chunked body, then each chunk when the test calls sendStreamChunk(): a
    // server-sent event stream. `body` is ignored.
    bool stream = false;
    // Rows answered without the Content-Range PostgREST sends (see BackendDouble::maxRows): a server or
    // procedure that says nothing of the range.
    bool bareRows = false;

    static ScriptedReply json(int status, const nlohmann::ordered_json &body);
    static ScriptedReply html(int status, QByteArray body);
    // The page an nginx proxy answers with while the service behind it is down.
    static ScriptedReply nginxUnavailable();
    // What PostgREST answers a write that matched no row (deleted elsewhere, or refused by the row
    // policy): success with no rows and a zero count.
    static ScriptedReply noRowChanged();
    // A write that changed one row, answered with that row's id (what `select=id` asks for).
    static ScriptedReply oneRowChanged();
    // `reply`, kept back until the test releases it (releaseHeldReply, releaseHeldReplies).
    static ScriptedReply heldUntilReleased(ScriptedReply reply);
};

// A local backend on 127.0.0.1: HTTP for REST/auth/storage/functions and a WebSocket at
// /realtime/v1/websocket on the same port. Records every request; answers from a per-test script.
class BackendDouble : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    BackendDouble();
    ~BackendDouble() override;

    QUrl url() const;

    // Replies queue per method and path and are used in order; the last one repeats until on() is called
    // again for the route, which then starts a new script. Unscripted routes answer 404.
    void on(const QByteArray &method, const QByteArray &path, ScriptedReply reply);
    void on(const QByteArray &method, const QByteArray &path, Handler handler);
    // A new script for the route at once, whatever of the old one was not used yet.
    void replace(const QByteArray &method, const QByteArray &path, Handler handler);
    // Answers every path under `prefix` that has no route of its own, for paths that carry ids the app makes
    // (an upload's object name); of several prefixes that hold, the longest answers.
    void onPrefix(const QByteArray &method, const QByteArray &prefix, Handler handler);

    // Every scripted route, as "METHOD /path".
    QList<QByteArray> routes() const { return m_routes.keys(); }
    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QByteArray &path) const;
    QList<RecordedRequest> requestsUnder(const QByteArray &method, const QByteArray &prefix) const;
    void clearRequests() { m_requests.clear(); }
    // Bytes received of requests that are not complete yet (a body still being sent).
    qint64 bytesInFlight() const;
    qsizetype heldReplyCount() const { return m_held.size(); }
    void releaseHeldReplies();
    // Sends the held reply at `index` (0: the oldest held) and keeps the others back.
    void releaseHeldReply(qsizetype index = 0);
    // Sends the next byte of every trickling reply; answers how many bytes are still to come in all.
    qsizetype trickleBytes();
    // Trickling replies with bytes still to send.
    qsizetype tricklingReplyCount() const;
    // True once every trickled byte has left this side's socket buffers.
    bool trickledBytesSent() const;
    // Streamed replies whose connection is still open.
    qsizetype openStreamCount() const;
    // Sends one HTTP/1.1 chunk on every open stream.
    void sendStreamChunk(const QByteArray &bytes);
    // Ends every open stream: the last chunk, then the connection closes.
    void endStreams();
    // Closes every open stream's connection without the last chunk: a cut transfer.
    void cutStreams();

    // When above 0, a list of rows answered under /rest/v1 is cut as PostgREST cuts it: the request's
    // offset and limit (or Range header) applied, then at most this many rows, with a Content-Range of
    // the rows sent and the total when the request asked for a count ("0-999/2500"), else "0-999/*".
    // A long list answered page by page is parsed once (the last one above 256 KB is kept), so a page of
    // 20,000 rows is answered in milliseconds.
    // At 0 a list of rows is answered as it was scripted, with the Content-Range PostgREST sends: the rows
    // from the request's offset, and the total when asked for a count and fewer rows came than asked. Scripted
    // headers and `bareRows` replies are left as they are.
    qsizetype maxRows = 0;
    // False: the capped answers give no total even when asked for a count (always "/*").
    bool countsCappedRows = true;

    // Realtime side.
    bool autoAcceptJoins = true;
    // When set, each phx_join is answered with the reply payload this gives for the join's payload (a
    // server that refuses a join whose token it finds expired), whatever autoAcceptJoins says.
    std::function<nlohmann::ordered_json(const nlohmann::ordered_json &joinPayload)> answerJoin;
    bool answerHeartbeats = true;
    // Close WebSocket upgrade requests without answering (a server that is down).
    bool refuseSockets = false;
    const QList<nlohmann::ordered_json> &socketMessages() const { return m_socketMessages; }
    QList<nlohmann::ordered_json> socketMessages(const QString &event) const;
    int socketConnectionCount() const { return m_socketConnections; }
    // Upgrade requests seen, refused ones included.
    int socketAttemptCount() const { return m_socketAttempts; }
    // Addresses (with query) the accepted sockets asked for.
    const QList<QUrl> &socketRequestUrls() const { return m_socketUrls; }
    int openSockets() const;
    void sendToSockets(const nlohmann::ordered_json &message);
    void dropSockets();
    // Sends the start of a text frame that announces more bytes than follow, then closes the connection.
    void closeSocketsMidFrame();

private:
    void onNewConnection();
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);
    void onSocketText(QWebSocket *socket, const QString &text);

    struct Route
    {
        QList<Handler> handlers;
        bool lastUsed = false;
    };

    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<QWebSocketServer> m_webSockets;
    QMap<QByteArray, Route> m_routes;
    QMap<QByteArray, Handler> m_prefixRoutes;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QList<RecordedRequest> m_requests;
    QList<QWebSocket *> m_sockets;
    QList<QPointer<QTcpSocket>> m_upgradedConnections;
    QList<QUrl> m_socketUrls;
    int m_socketAttempts = 0;
    QList<nlohmann::ordered_json> m_socketMessages;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_held;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_trickling;
    QList<QPointer<QTcpSocket>> m_streams;
    int m_socketConnections = 0;
};

} // namespace quorvel::test
