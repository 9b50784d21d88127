#include "ShareImportClient.h"

#include "backend/PlainHttpRequest.h"

#include <QtNetwork/QHostAddress>

#include <nlohmann/json.hpp>

namespace quorvel {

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
    return QStringLiteral("The share-import function answered with status %1.").arg(status);
}

[[noreturn]] void undecodable(const char *what)
{
    throw QuorvelError(QStringLiteral("The share-import reply could not be read (%1).").arg(QLatin1StringView(what)));
}

// The backend writes snake_case; a camelCase spelling of the same key is read too.
const json *member(const json &object, const char *snake, const char *camel)
{
    if (auto it = object.find(snake); it != object.end())
        return &*it;
    if (auto it = object.find(camel); it != object.end())
        return &*it;
    return nullptr;
}

QString requiredString(const json &object, const char *snake, const char *camel)
{
    const json *value = member(object, snake, camel);
    if (!value || !value->is_string())
        undecodable(snake);
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> optionalString(const json &object, const char *snake, const char *camel)
{
    const json *value = member(object, snake, camel);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        undecodable(snake);
    return QString::fromStdString(value->get<std::string>());
}

bool requiredBool(const json &object, const char *snake, const char *camel)
{
    const json *value = member(object, snake, camel);
    if (!value || !value->is_boolean())
        undecodable(snake);
    return value->get<bool>();
}

json parsedObject(const QByteArray &body)
{
    json parsed = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!parsed.is_object())
        undecodable("not an object");
    return parsed;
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

std::pair<QString, QString> ShareImportClient::dayStamps(const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime local = now.toTimeZone(zone);
    const QDate day = local.date();
    const QString today = QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
    const QDateTime start = day.startOfDay(zone).toUTC();
    return {today, start.toString(Qt::ISODate)};
}

QString ShareImportClient::tailClamp(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= chatByteLimit)
        return text;
    // A character cut at the start decodes as U+FFFD.
    const QString tail = QString::fromUtf8(utf8.right(chatByteLimit));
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
    if (request.selfName)
        body["self_name"] = request.selfName->toStdString();
    if (request.userInstructions && !request.userInstructions->isEmpty())
        body["user_instructions"] = request.userInstructions->toStdString();
    return QByteArray::fromStdString(body.dump());
}

BeginResponse ShareImportClient::decodeBegin(const QByteArray &body)
{
    const json object = parsedObject(body);
    BeginResponse reply;
    reply.importId = optionalString(object, "import_id", "importId");
    if (const json *match = member(object, "match", "match"); match && !match->is_null()) {
        if (!match->is_object())
            undecodable("match");
        reply.match = ImportMatch{requiredString(*match, "entry_id", "entryId"), requiredString(*match, "title", "title"),
                                  optionalString(*match, "last_captured_at", "lastCapturedAt")};
    }
    const json *newMessages = member(object, "new_messages", "newMessages");
    if (!newMessages || !newMessages->is_number_integer())
        undecodable("new_messages");
    reply.newMessages = newMessages->get<int>();
    reply.needsSelfName = requiredBool(object, "needs_self_name", "needsSelfName");
    const json *participants = member(object, "participants", "participants");
    if (!participants || !participants->is_array())
        undecodable("participants");
    for (const json &name : *participants) {
        if (!name.is_string())
            undecodable("participants");
        reply.participants.append(QString::fromStdString(name.get<std::string>()));
    }
    const json *uploads = member(object, "uploads", "uploads");
    if (!uploads || !uploads->is_array())
        undecodable("uploads");
    for (const json &slot : *uploads) {
        if (!slot.is_object())
            undecodable("uploads");
        reply.uploads.append(UploadSlot{requiredString(slot, "name", "name"), requiredString(slot, "path", "path"),
                                        requiredString(slot, "signed_url", "signedUrl"), requiredString(slot, "token", "token")});
    }
    reply.plainNoteOnly = requiredBool(object, "plain_note_only", "plainNoteOnly");
    reply.savedAs = optionalString(object, "saved_as", "savedAs");
    reply.entryId = optionalString(object, "entry_id", "entryId");
    if (const json *upToDate = member(object, "up_to_date", "upToDate"); upToDate && !upToDate->is_null()) {
        if (!upToDate->is_boolean())
            undecodable("up_to_date");
        reply.upToDate = upToDate->get<bool>();
    }
    return reply;
}

FinishResponse ShareImportClient::decodeFinish(const QByteArray &body)
{
    const json object = parsedObject(body);
    const json *status = member(object, "status", "status");
    if (!status || !status->is_number_integer())
        undecodable("status");
    return FinishResponse{status->get<int>(), requiredString(object, "entry_id", "entryId")};
}

QCoro::Task<QByteArray> ShareImportClient::post(QByteArray body) const
{
    if (!isAllowedEndpoint(m_endpoint))
        throw ShareImportError::http(0);
    HeaderList headers{{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + m_bearer.toUtf8()},
                       {QByteArrayLiteral("apikey"), m_anonKey.toUtf8()},
                       {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    const BackendResponse response = co_await sendPlainRequest(m_network, m_clock, m_endpoint, QByteArrayLiteral("POST"),
                                                               std::move(headers), std::move(body),
                                                               RequestTimeLimit::whole(std::chrono::seconds(60)));
    if (response.status < 200 || response.status > 299)
        throw ShareImportError::forStatus(response.status);
    co_return response.body;
}

QCoro::Task<BeginResponse> ShareImportClient::beginChat(BeginChat request) const
{
    const QByteArray reply = co_await post(beginChatBody(request, QTimeZone::systemTimeZone()));
    co_return decodeBegin(reply);
}

QCoro::Task<FinishResponse> ShareImportClient::finish(QString importId, std::optional<QString> selfName) const
{
    json body = {{"action", "finish"}, {"import_id", importId.toStdString()}};
    if (selfName)
        body["self_name"] = selfName->toStdString();
    const QByteArray reply = co_await post(QByteArray::fromStdString(body.dump()));
    co_return decodeFinish(reply);
}

} // namespace quorvel
