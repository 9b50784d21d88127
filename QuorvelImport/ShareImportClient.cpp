/*
 * Talks to the share-import function: it begins an import of a chat or a document, uploads
 * attachments to signed addresses and finishes the import by its id. Begin and finish build a JSON
 * body, send it through one shared post and decode the reply, while uploads go straight to the
 * network manager with a file as their source. Addresses are checked before anything is sent, and
 * failures detected here are thrown as ShareImportError, with status 0 when the request was never
 * sent.
 */
#include "ShareImportClient.h"

#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "backend/InactivityWatchdog.h"
#include "backend/PlainHttpRequest.h"
#include "gateway/SupabaseConfig.h"
#include "support/Logger.h"
#include "support/TextRules.h"

#include <QtCore/QFile>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>

#include <QtNetwork/QHostAddress>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace Qt::StringLiterals;

using json = nlohmann::json;

namespace {

QString sentenceFor(ShareImportErrorKind kind, int status)
{
    switch (kind) {
    case ShareImportErrorKind::notAChat: return QStringLiteral("The share-import function found no chat in the text.");
    case ShareImportErrorKind::rateLimited: return QStringLiteral("The share-import function asks to slow down.");
    case ShareImportErrorKind::unauthorized: return QStringLiteral("The share-import function refused the session.");
    case ShareImportErrorKind::unknownImport: return QStringLiteral("The share-import function does not know the import.");
    case ShareImportErrorKind::http: break;
    }
    // Reached only for the plain http kind, whose sentence needs the number; the other kinds have
    // returned above.
    return QStringLiteral("The share-import function answered with status %1.").arg(status);
}

} // namespace

ShareImportError::ShareImportError(ShareImportErrorKind kind, int status)
    : KindedError(kind, sentenceFor(kind, status))
    , m_status(status)
{
}

ShareImportError ShareImportError::http(int status)
{
    return ShareImportError(ShareImportErrorKind::http, status);
}

// Gives the statuses that the function uses with a meaning of their own a distinct kind; any
// other, such as 500, stays a plain http error that carries its number.
ShareImportError ShareImportError::forStatus(int status)
{
    switch (status) {
    case 401: return ShareImportError(ShareImportErrorKind::unauthorized, status);
    case 404: return ShareImportError(ShareImportErrorKind::unknownImport, status);
    case 422: return ShareImportError(ShareImportErrorKind::notAChat, status);
    case 429: return ShareImportError(ShareImportErrorKind::rateLimited, status);
    default: return http(status);
    }
}

ShareImportClient::ShareImportClient(const QUrl &projectURL, QString anonKey, QString bearer, QNetworkAccessManager &network,
                                     Clock &clock)
    : m_anonKey(std::move(anonKey))
    , m_bearer(std::move(bearer))
    , m_network(&network)
    , m_clock(&clock)
{
    QUrl endpoint = projectURL;
    QString path = endpoint.path();
    // Adds the slash only where it is missing, so a project address with or without a final slash
    // leads to the same endpoint.
    if (!path.endsWith(u'/'))
        path += u'/';
    endpoint.setPath(path + QLatin1StringView(functionPath));
    m_endpoint = endpoint;
}

bool ShareImportClient::isAllowedEndpoint(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme().compare(u"https", Qt::CaseInsensitive) == 0)
        return true;
    if (url.host().compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

// Gives the local calendar day and the UTC moment at which it began. At 02:30 UTC in a zone five
// hours behind, the day is the previous one and its start is 05:00 UTC of that previous day.
std::pair<QString, QString> ShareImportClient::dayStamps(const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime local = now.toTimeZone(zone);
    const QDate day = local.date();
    const QString today = QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
    // Asking the date for its start in the zone, not assuming midnight, covers days on which a
    // clock change skips midnight.
    const QDateTime start = day.startOfDay(zone).toUTC();
    return {today, start.toString(Qt::ISODate)};
}

// Keeps the end of a long chat, where the newest messages stand, and starts it on a fresh line.
// With a limit of 7 bytes, "ab", "cd" and "ef" on three lines (8 bytes) are cut inside the first
// line, and "cd" and "ef" remain.
QString ShareImportClient::tailClamp(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= chatByteLimit)
        return text;
    // A character cut at the start decodes as U+FFFD.
    const QString tail = QString::fromUtf8(utf8.right(chatByteLimit));
    // Dropping everything up to the first line feed removes the cut line together with a damaged
    // first character. A tail without any line feed is kept whole, as there is no later line to
    // start from.
    const qsizetype feed = tail.indexOf(u'\n');
    return feed < 0 ? tail : tail.mid(feed + 1);
}

QByteArray ShareImportClient::beginChatBody(const BeginChat &request, const QTimeZone &zone)
{
    const auto [today, startOfDay] = dayStamps(request.now, zone);
    json chat = {{"text", tailClamp(request.text).toStdString()}, {"media_names", json::array()}};
    for (const QString &name : request.mediaNames)
        chat["media_names"].push_back(name.toStdString());
    if (request.fileName)
        chat["file_name"] = request.fileName->toStdString();
    json body = {{"action", "begin"},
                 {"kind", "chat"},
                 {"entry_id", request.entryId.toString(QUuid::WithoutBraces).toLower().toStdString()},
                 {"chat", chat},
                 {"force_new", request.forceNew},
                 {"today", today.toStdString()},
                 {"start_of_day_iso", startOfDay.toStdString()}};
    // An absent name leaves the key out, while an empty one is still sent; instructions are left
    // out in both cases.
    if (request.selfName)
        body["self_name"] = request.selfName->toStdString();
    if (request.userInstructions && !request.userInstructions->isEmpty())
        body["user_instructions"] = request.userInstructions->toStdString();
    return QByteArray::fromStdString(body.dump());
}

QByteArray ShareImportClient::beginDocumentBody(const BeginDocument &request, const QTimeZone &zone)
{
    const auto [today, startOfDay] = dayStamps(request.now, zone);
    const json document = {{"name", request.name.toStdString()},
                           {"mime", request.mime.toStdString()},
                           {"text", graphemePrefix(request.text, documentCharacterLimit).toStdString()},
                           {"byte_size", request.byteSize},
                           {"scanned_pages", request.scannedPages}};
    json body = {{"action", "begin"},
                 {"kind", "document"},
                 {"entry_id", request.entryId.toString(QUuid::WithoutBraces).toLower().toStdString()},
                 {"document", document},
                 {"today", today.toStdString()},
                 {"start_of_day_iso", startOfDay.toStdString()}};
    if (request.userInstructions && !request.userInstructions->isEmpty())
        body["user_instructions"] = request.userInstructions->toStdString();
    return QByteArray::fromStdString(body.dump());
}

// Routes later posts through the given client; uploads do not use it. The pointer is not owned, so
// the client must outlive every post made through it.
void ShareImportClient::sendAsSessionOf(BackendClient &client)
{
    m_session = &client;
}

// The body is taken by value because a coroutine's reference parameters could dangle once it
// suspends. This object is not copied into the coroutine, so it has to live until the task ends.
QCoro::Task<QByteArray> ShareImportClient::post(QByteArray body) const
{
    // Comes before the headers are built, so neither the bearer nor the key goes to a refused
    // address.
    if (!isAllowedEndpoint(m_endpoint))
        throw ShareImportError::http(0);
    HeaderList headers{{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + m_bearer.toUtf8()},
                       {QByteArrayLiteral("apikey"), m_anonKey.toUtf8()},
                       {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    const RequestTimeLimit limit = RequestTimeLimit::whole(std::chrono::seconds(60));
    const BackendResponse response =
        m_session ? co_await m_session->sendPlainAsSession(m_network, m_clock, m_endpoint, QByteArrayLiteral("POST"),
                                                            std::move(headers), std::move(body), limit)
                  : co_await sendPlainRequest(m_network, m_clock, m_endpoint, QByteArrayLiteral("POST"), std::move(headers),
                                              std::move(body), limit);
    // Callers decode what comes back as a success, so every status outside 200 to 299, redirects
    // included, has to throw here.
    if (response.status < 200 || response.status > 299)
        throw ShareImportError::forStatus(response.status);
    co_return response.body;
}

QCoro::Task<BeginResponse> ShareImportClient::beginChat(BeginChat request) const
{
    const QByteArray reply = co_await post(beginChatBody(request, QTimeZone::systemTimeZone()));
    co_return decodeBegin(reply);
}

QCoro::Task<BeginResponse> ShareImportClient::beginDocument(BeginDocument request) const
{
    const QByteArray reply = co_await post(beginDocumentBody(request, QTimeZone::systemTimeZone()));
    co_return decodeBegin(reply);
}

QCoro::Task<> ShareImportClient::upload(QString filePath, UploadSlot slot, QString contentType) const
{
    // Strict parsing makes a malformed address invalid instead of repairing it, and the check
    // below then refuses it.
    const QUrl address(slot.signedUrl, QUrl::StrictMode);
    if (slot.signedUrl.isEmpty() || !isAllowedEndpoint(address))
        throw ShareImportError::http(0);
    // Qt reads the upload from this device while the transfer runs, so the file has to stay open
    // in the coroutine until the reply has finished.
    auto file = std::make_shared<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw ShareImportError::http(0);

    QNetworkRequest request(address);
    // Redirects are not followed, since their target would not have passed the address check; a
    // 3xx answer ends as an error below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("apikey", m_anonKey.toUtf8());
    request.setRawHeader("Content-Type", contentType.toUtf8());
    request.setRawHeader("x-upsert", "false");
    request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    // The signed address carries its token in the query: only the redacted form reaches the log.
    Logger(u"ShareImport"_s).info(u"📤"_s, u"Uploading a chat attachment to "_s + SupabaseConfig::redactForLog(address));
    QNetworkReply *reply = m_network->put(request, file.get());
    // Frees the reply on every way out, exceptions included. It goes through deleteLater because
    // Qt does not allow a reply to be deleted directly while its finished signal is being handled.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    // Foundation's request time-out counts silence, not the whole transfer.
    const auto watchdog = InactivityWatchdog::watch(*m_clock, std::chrono::seconds(60), reply);
    co_await reply;
    watchdog->stop();
    const BackendResponse response = responseOfFinishedReply(*reply, watchdog->fired());
    // Keeps the plain http kind for every status: the special kinds describe answers of the
    // share-import function, and a 404 from storage must not read as an unknown import.
    if (response.status < 200 || response.status > 299)
        throw ShareImportError::http(response.status);
}

// Needs the id of an import that has already begun. The name is sent only when the caller gives
// one, and error statuses are sorted into kinds by post.
QCoro::Task<FinishResponse> ShareImportClient::finish(QString importId, std::optional<QString> selfName) const
{
    json body = {{"action", "finish"}, {"import_id", importId.toStdString()}};
    if (selfName)
        body["self_name"] = selfName->toStdString();
    const QByteArray reply = co_await post(QByteArray::fromStdString(body.dump()));
    co_return decodeFinish(reply);
}

} // namespace quorvel
