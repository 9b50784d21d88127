/*
 * Sends one question and turns the streamed reply into callbacks and a final result. Bytes pass
 * through the line framer, the event parser and then a local handler, which calls back and sets
 * flags; after the loop those flags decide between a reply and the kind of failure. The flags are
 * local to each call, so calls on one service share just the network manager, the session and the
 * zone function.
 */
#include "assistant/DodorChatService.h"

#include "assistant/DodorAgentSSEParser.h"
#include "assistant/DodorChatError.h"
#include "assistant/DodorChatRequest.h"
#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "backend/StreamedHttpRequest.h"
#include "gateway/SupabaseService.h"
#include "support/Logger.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QTimeZone>
#include <QtNetwork/QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &dodorChatLog()
{
    static const Logger log(u"DodorChat"_s);
    return log;
}

bool isWritingTool(const QString &tool)
{
    // A step with one of these tools may already have saved something, so it changes how a later
    // stream failure is reported.
    return tool == u"create_task" || tool == u"create_text_entry";
}

} // namespace

DodorChatService::DodorChatService(SupabaseService &supabase, std::function<QString()> timeZoneId)
    : m_supabase(supabase)
    , m_timeZoneId(std::move(timeZoneId))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    // The function is called for each question, not once here, so the zone is asked for anew every
    // time.
    if (!m_timeZoneId)
        m_timeZoneId = [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); };
}

// Defined here because destroying the unique_ptr needs the complete QNetworkAccessManager, which
// the header only declares.
DodorChatService::~DodorChatService() = default;

// Arguments are taken by value because the coroutine suspends and may outlive the caller's own
// variables.
QCoro::Task<DodorChatReply> DodorChatService::stream(QString question, QList<ChatMessage> history,
                                                     std::optional<QUuid> projectId, std::optional<QString> projectName,
                                                     std::optional<QSet<QUuid>> pinnedEntryIds, StatusCallback onStatus,
                                                     DeltaCallback onDelta, QPointer<QObject> owner)
{
    if (!m_supabase.currentUser())
        throw DodorChatError::userNotAuthenticated();
    // Kept beyond the headers: the read loop's error path hands the same token to
    // throwIfSessionLeft.
    const QString token = co_await m_supabase.currentAccessToken();

    const DodorChatRequest request{question, history, projectId, projectName, pinnedEntryIds, m_timeZoneId()};
    const QUrl url(m_supabase.config().projectURL.toString() + u"/functions/v1/dodor-agent"_s);
    const HeaderList headers{{"Authorization", "Bearer " + token.toUtf8()},
                             {"apikey", m_supabase.config().anonKey.toUtf8()},
                             {"Content-Type", "application/json"},
                             {"Accept", "text/event-stream"}};
    const auto clearStatus = [&onStatus] {
        // The status callback is optional; fullAnswer passes an empty one.
        if (onStatus)
            onStatus(std::nullopt);
    };

    std::unique_ptr<StreamedHttpReply> reply;
    try {
        // Sent as the session: a token the server finds expired is renewed and the question sent once more.
        reply = co_await m_supabase.client().streamAsSession(m_network.get(), &m_supabase.clock(), url, "POST", headers,
                                                             request.body(), silenceLimit, owner);
    } catch (...) {
        // Each way out after this point clears the status first, so the caller is not left showing
        // a step that has ended.
        clearStatus();
        throw;
    }
    dodorChatLog().info(u"🤖", u"[app ← backend] dodor-agent status %1"_s.arg(reply->status()));

    if (reply->status() != 200) {
        QByteArray body;
        bool bodyRead = true;
        try {
            body = co_await reply->readAll();
        } catch (const std::exception &) {
            // A body that breaks off is not reported as its own failure; the status code still
            // says what went wrong, as in "HTTP 503".
            bodyRead = false;
        }
        clearStatus();
        if (reply->status() == 401)
            throw DodorChatError::userNotAuthenticated();
        QString message;
        if (bodyRead) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            message = decoder.decode(body);
            // Bytes that are not valid UTF-8 are dropped whole in favour of the "HTTP" text, so no
            // garbled sentence is shown.
            if (decoder.hasError())
                message.clear();
        }
        if (message.isEmpty())
            message = u"HTTP "_s + QString::number(reply->status());
        // The retry offer follows the status: a 503 gets one, a 422 does not.
        throw DodorChatError::server(message, reply->status() >= 500);
    }

    SseLineFramer framer;
    DodorAgentSSEParser parser;
    QList<DodorChatSource> sources;
    bool answerStarted = false;
    bool writeToolSeen = false;
    bool finished = false;
    std::optional<DodorChatError> failure;

    // Events are handled in order; the first "error" or "done" ends the loop and later bytes are ignored.
    const auto handle = [&](const DodorAgentEvent &event) {
        if (const auto *status = std::get_if<DodorChatStatus>(&event.value)) {
            if (isWritingTool(status->tool))
                writeToolSeen = true;
            if (onStatus)
                onStatus(*status);
        } else if (const auto *delta = std::get_if<DodorAgentEvent::Delta>(&event.value)) {
            clearStatus();
            // Called without a check, unlike onStatus, so callers must pass a real function.
            onDelta(delta->text);
            answerStarted = true;
        } else if (const auto *cited = std::get_if<DodorAgentEvent::Sources>(&event.value)) {
            sources = cited->entries;
        } else if (const auto *error = std::get_if<DodorAgentEvent::Error>(&event.value)) {
            // After a writing step the server's own message and retry flag are set aside, since
            // its retry could repeat the write.
            failure = writeToolSeen ? DodorChatError::server(DodorChatError::interruptedSentence, false)
                                    : DodorChatError::server(error->message, error->retryable);
        } else {
            finished = true;
        }
    };

    try {
        while (!failure && !finished) {
            const std::optional<QByteArray> bytes = co_await reply->read();
            // The stream ended without "done" or "error"; the checks after the loop decide what
            // that means.
            if (!bytes)
                break;
            framer.feed(*bytes, [&](const QString &line) {
                // One chunk can hold several lines, and the loop condition is tested only between
                // chunks, so lines after the final event must be skipped here.
                if (failure || finished)
                    return;
                if (std::optional<DodorAgentEvent> event = parser.feed(line))
                    handle(*event);
            });
        }
    } catch (const std::exception &) {
        clearStatus();
        // Comes first, so an error it throws wins over both the interrupted sentence and the
        // transport error.
        m_supabase.client().throwIfSessionLeft(token);
        if (writeToolSeen)
            throw DodorChatError::server(DodorChatError::interruptedSentence, false);
        throw;
    }
    clearStatus();
    if (failure)
        throw *failure;
    // Both flags are needed. A "done" with no text before it is a failure, and so is text with no
    // "done", even though onDelta has already delivered that text.
    if (finished && answerStarted)
        co_return DodorChatReply{sources};
    if (writeToolSeen)
        throw DodorChatError::server(DodorChatError::interruptedSentence, false);
    throw DodorChatError::server(DodorChatError::lostAnswerSentence, true);
}

QCoro::Task<QString> DodorChatService::fullAnswer(QString question, QList<ChatMessage> history,
                                                  std::optional<QUuid> projectId, std::optional<QString> projectName,
                                                  std::optional<QSet<QUuid>> pinnedEntryIds)
{
    // The callback shares ownership of the string, so the text stays valid for as long as stream()
    // holds the callback. If stream() throws, the partial text is lost with it.
    auto text = std::make_shared<QString>();
    co_await stream(std::move(question), std::move(history), projectId, std::move(projectName),
                    std::move(pinnedEntryIds), {}, [text](const QString &piece) { *text += piece; });
    co_return *text;
}

} // namespace quorvel
