/*
 * Turns failed backend calls into BackendError values and converts between reply bytes and JSON.
 * An HTTP error body is parsed leniently into a Reply, since the failure must be reported even
 * when the body is not JSON. The constructor then derives the error's text from kind and Reply
 * through describe(), while the Reply keeps the raw body. The JSON helpers at the end are strict
 * instead: a body that does not parse throws a decoding error.
 */
#include "BackendError.h"

#include "BackendJson.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The first key that is present and not null wins, even if its string is empty; later keys are
// then not tried. Integers become decimal text and other values their JSON form, so a "code" of
// 404 yields "404".
QString firstText(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it == object.end() || it->is_null())
            continue;
        if (it->is_string())
            return QString::fromStdString(it->get<std::string>());
        if (it->is_number_integer())
            return QString::number(it->get<qint64>());
        return QString::fromStdString(it->dump());
    }
    return {};
}

} // namespace

BackendError::BackendError(BackendErrorKind kind, QString message)
    : BackendError(kind, Reply{.message = std::move(message)})
{
}

// The base class is initialised before m_reply, so describe() reads `reply` before it is moved
// from.
BackendError::BackendError(BackendErrorKind kind, Reply reply)
    : KindedError(kind, describe(kind, reply))
    , m_reply(std::move(reply))
{
}

BackendError BackendError::fromHttpReply(int status, const QByteArray &body)
{
    Reply reply{.status = status, .body = body};
    // With exceptions off, a body that does not parse gives a discarded value, which is not an
    // object. An HTML error page therefore leaves code, details and hint empty and gets the
    // fallback message below.
    const Json json = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (json.is_object()) {
        // GoTrue puts the status in "code" and the reason ("otp_expired") in "error_code".
        reply.code = firstText(json, {"error_code", "code", "statusCode", "error"});
        // "error" comes last because it may hold just a short code: with "error": "invalid_grant"
        // and "error_description": "Bad code", the code is "invalid_grant" and the message "Bad
        // code".
        reply.message = firstText(json, {"message", "msg", "error_description", "error"});
        reply.details = firstText(json, {"details"});
        reply.hint = firstText(json, {"hint"});
    }
    if (reply.message.isEmpty())
        reply.message = u"The server answered with status %1"_s.arg(status);
    return BackendError(BackendErrorKind::http, std::move(reply));
}

// The body is kept unparsed for the caller to read. The message with the status is reachable
// through message(), while describe() gives this kind a fixed sentence.
BackendError BackendError::functionsHttp(int status, QByteArray body)
{
    return BackendError(BackendErrorKind::functionsHttp,
                        Reply{.status = status,
                              .message = u"Edge Function returned a non-2xx status code: %1"_s.arg(status),
                              .body = std::move(body)});
}

bool BackendError::isTransport() const noexcept
{
    // There is no default label, so compilers that warn about unhandled enumerators point here
    // when a kind is added.
    switch (kind()) {
    case BackendErrorKind::timeout:
    case BackendErrorKind::unreachable:
    case BackendErrorKind::connectionLost:
    case BackendErrorKind::cancelled:
        return true;
    case BackendErrorKind::http:
    case BackendErrorKind::functionsHttp:
    case BackendErrorKind::functionsRelay:
    case BackendErrorKind::noSession:
    case BackendErrorKind::authCallback:
    case BackendErrorKind::realtime:
    case BackendErrorKind::decoding:
    case BackendErrorKind::invalidRequest:
    case BackendErrorKind::noRowChanged:
        return false;
    }
    return false;
}

QString BackendError::describe(BackendErrorKind kind, const Reply &reply)
{
    switch (kind) {
    // A person reads these; the status and the server's words are in the error for the log.
    case BackendErrorKind::functionsHttp:
        return u"The server couldn't complete the request."_s;
    case BackendErrorKind::http: {
        // Both values go into one arg() call, so a "%2" inside the server's code is not taken for
        // a placeholder.
        QString text = reply.code.isEmpty() ? reply.message : u"%1: %2"_s.arg(reply.code, reply.message);
        // The status is added only when its digits are not in the text yet. Status 409 with code
        // "23505" and message "duplicate key" gives "23505: duplicate key (status 409)"; the
        // fallback message already names its status and stays as it is.
        if (!text.contains(QString::number(reply.status)))
            text += u" (status %1)"_s.arg(reply.status);
        return text;
    }
    case BackendErrorKind::functionsRelay:
        return u"The server couldn't be reached to complete the request."_s;
    case BackendErrorKind::noSession:
    case BackendErrorKind::authCallback:
    case BackendErrorKind::realtime:
    case BackendErrorKind::decoding:
    case BackendErrorKind::invalidRequest:
    case BackendErrorKind::timeout:
    case BackendErrorKind::unreachable:
    case BackendErrorKind::connectionLost:
    case BackendErrorKind::cancelled:
    case BackendErrorKind::noRowChanged:
        return reply.message;
    }
    return reply.message;
}

QString toString(BackendErrorKind kind)
{
    switch (kind) {
    case BackendErrorKind::http: return u"http"_s;
    case BackendErrorKind::functionsHttp: return u"functionsHttp"_s;
    case BackendErrorKind::functionsRelay: return u"functionsRelay"_s;
    case BackendErrorKind::noSession: return u"noSession"_s;
    case BackendErrorKind::authCallback: return u"authCallback"_s;
    case BackendErrorKind::realtime: return u"realtime"_s;
    case BackendErrorKind::decoding: return u"decoding"_s;
    case BackendErrorKind::invalidRequest: return u"invalidRequest"_s;
    case BackendErrorKind::timeout: return u"timeout"_s;
    case BackendErrorKind::unreachable: return u"unreachable"_s;
    case BackendErrorKind::connectionLost: return u"connectionLost"_s;
    case BackendErrorKind::cancelled: return u"cancelled"_s;
    case BackendErrorKind::noRowChanged: return u"noRowChanged"_s;
    }
    return {};
}

namespace {

BackendError invalidJsonReply()
{
    return BackendError(BackendErrorKind::decoding, u"The server's reply is not valid JSON"_s);
}

} // namespace

// An empty body is not JSON and throws too, while the literal "null" parses to a null value.
Json parseBackendJson(const QByteArray &body)
{
    Json json = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (json.is_discarded())
        throw invalidJsonReply();
    return json;
}

void checkBackendJson(const QByteArray &body)
{
    if (!Json::accept(body.constBegin(), body.constEnd()))
        throw invalidJsonReply();
}

// Gives compact JSON with members in insertion order, as Json is an ordered type. dump() throws
// the library's own exception, not a BackendError, when a string is not valid UTF-8.
QByteArray dumpBackendJson(const Json &value)
{
    const std::string text = value.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Unlike firstText, this converts nothing: a member holding the number 7 gives an empty string.
QString jsonText(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

} // namespace quorvel
