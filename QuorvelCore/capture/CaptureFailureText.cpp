// The capture box never shows a raw error: every failure becomes one short line.
#include "capture/CaptureComposer.h"

#include "ai/OpenAIError.h"
#include "backend/BackendError.h"
#include "capture/CaptureComposerError.h"
#include "capture/CaptureDocumentReading.h"
#include "editing/EntryManualEditError.h"
#include "support/Json.h"
#include "support/JsonDecodingError.h"
#include "support/Logger.h"
#include "support/TextRules.h"

#include <QtCore/QStringList>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Turns the kind of an AI error into fixed wording that fits after "Couldn't save the note: ".
QString aiReason(const OpenAIError &error)
{
    switch (error.kind()) {
    case OpenAIErrorKind::invalidAudioFile:
    case OpenAIErrorKind::invalidResponse:
    case OpenAIErrorKind::emptyCompletion:
    case OpenAIErrorKind::invalidJSON: return u"the AI service sent back an unreadable answer"_s;
    case OpenAIErrorKind::apiKeyNotFound:
    case OpenAIErrorKind::notAuthenticated: return u"couldn't sign in to the AI service, try signing out and in"_s;
    case OpenAIErrorKind::rateLimitExceeded: return u"the AI service is busy, try again in a minute"_s;
    case OpenAIErrorKind::networkError: return u"the AI service timed out"_s;
    case OpenAIErrorKind::apiError:
        // The one kind whose own words may reach the user: its message is parsed as an error body,
        // and the general line stands in when no text is found there.
        return CaptureComposer::aiErrorBodyMessage(error.message()).value_or(u"the AI service returned an error"_s);
    }
    return u"the AI service returned an error"_s;
}

// The unqualified name of the thrown type ("std::bad_alloc" gives "bad_alloc"), for the log only.
QString thrownTypeName()
{
    // Gives a type only while an exception is being handled, so this has to be called from within
    // a catch block, as rawFailureReason does; elsewhere the result is "error".
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return u"error"_s;
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                      std::free);
    // If demangling fails, the mangled name is logged instead.
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type->name());
    if (const qsizetype colons = name.lastIndexOf(u"::"_s); colons >= 0)
        name = name.mid(colons + 2);
    return name;
}

// What the user reads for a failure nobody foresaw; its type goes to the log.
QString unforeseenReason()
{
    Logger(u"CaptureComposer"_s).warning(u"⚠️"_s, u"unforeseen failure: "_s + thrownTypeName());
    return u"something unexpected went wrong"_s;
}

// Callers test isTransport() first; a transport kind without its own case gets the general line
// about reaching the server.
QString transportReason(BackendErrorKind kind)
{
    switch (kind) {
    case BackendErrorKind::timeout: return u"the server didn't answer in time"_s;
    case BackendErrorKind::connectionLost: return u"the connection to the server was lost"_s;
    case BackendErrorKind::cancelled: return u"the request was cancelled"_s;
    default: return u"couldn't reach the server, check your connection"_s;
    }
}

// A 401 that stands after the client refreshed the session and tried once more: the sign-in, not the database.
const QString signInReason = u"couldn't confirm your sign-in, try signing out and in"_s;

// Rethrows to learn the type, and swallows whatever is not a BackendError. It does not look inside
// a wrapping error, so callers pass the cause itself.
bool refusedSignIn(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backend) {
        return backend.kind() == BackendErrorKind::http && backend.status() == 401;
    } catch (...) {
    }
    return false;
}

// Needs a non-null error, since rethrowing a null one is undefined; failureReason checks that
// first. Handlers are tried from top to bottom, so the general QuorvelError one has to stay below
// the specific types.
QString rawFailureReason(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OpenAIError &ai) {
        return aiReason(ai);
    } catch (const EntryManualEditError &edit) {
        if (edit.kind() == EntryManualEditErrorKind::notAuthenticated)
            return u"not signed in"_s;
        // A network failure is told by its cause: a refused connection or a timeout is no refusal by the
        // database.
        if (const std::optional<QString> connection = CaptureComposer::connectionReason(edit.cause()))
            return *connection;
        if (refusedSignIn(edit.cause()))
            return signInReason;
        return u"the database refused the write"_s;
    } catch (const BackendError &backend) {
        // A transport error thrown directly keeps its own sentence; the wording of transportReason
        // is used here only when such an error is the cause of a note edit's error.
        if (backend.isTransport())
            return backend.sentence();
        if (backend.kind() == BackendErrorKind::http && backend.status() == 401)
            return signInReason;
        // A code "E7" with the message "row refused" reads "E7 row refused"; without a code the
        // message stands alone.
        if (backend.kind() == BackendErrorKind::http)
            return backend.code().isEmpty() ? backend.message() : backend.code() + u' ' + backend.message();
        // An empty sentence would leave the user with no reason at all, so it is treated as
        // unforeseen and its type is logged.
        return backend.sentence().isEmpty() ? unforeseenReason() : backend.sentence();
    } catch (const CaptureComposerError &composer) {
        const QString text = composer.sentence();
        return text.isEmpty() ? u"unknown error"_s : text;
    } catch (const JsonDecodingError &) {
        return u"the server sent back an answer that couldn't be read"_s;
    } catch (const QuorvelError &other) {
        return other.sentence().isEmpty() ? unforeseenReason() : other.sentence();
    } catch (...) {
        return unforeseenReason();
    }
}

// The first non-empty line, or the text itself when it has none.
QString firstNonEmptyLine(const QString &text)
{
    // Only lines without any character are skipped; a line of spaces counts as non-empty.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? text : lines.first();
}

} // namespace

// Looks for text in three places, in this order: a top-level "message", a "message" inside an
// "error" object, and "error" as a plain string. Text that is not a JSON object gives none.
std::optional<QString> CaptureComposer::aiErrorBodyMessage(const QString &body)
{
    const std::optional<Json> json = tryParseJson(body.toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    const auto nonEmptyText = [](const Json &object, const char *key) -> std::optional<QString> {
        const auto it = object.find(key);
        // The type test has to come before get_ref, which throws when the value is not a string.
        if (it == object.end() || !it->is_string() || it->get_ref<const std::string &>().empty())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    if (auto message = nonEmptyText(*json, "message"))
        return message;
    const auto error = json->find("error");
    // An "error" object settles the result: if it has no usable message, none is returned.
    if (error != json->end() && error->is_object())
        return nonEmptyText(*error, "message");
    return nonEmptyText(*json, "error");
}

QString CaptureComposer::failureReason(const std::exception_ptr &error)
{
    if (!error)
        return u"unexpected error"_s;
    QString reason = trimmedWhitespaceAndNewlines(firstNonEmptyLine(rawFailureReason(error)));
    // Counted in graphemes, so an emoji built from several code points is not cut apart. A reason
    // of 160 stays whole; one of 161 becomes its first 160 and "…".
    if (graphemeCount(reason) >= 161)
        reason = graphemePrefix(reason, 160) + u'…';
    return reason;
}

// Follows the causes of network edit errors until it meets another type or an edit error without a
// cause. An edit error of another kind gives none, whatever its cause.
std::optional<QString> CaptureComposer::connectionReason(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const EntryManualEditError &edit) {
        if (edit.kind() == EntryManualEditErrorKind::network && edit.cause())
            return connectionReason(edit.cause());
    } catch (const BackendError &backend) {
        if (backend.isTransport())
            return transportReason(backend.kind());
    } catch (...) {
    }
    return std::nullopt;
}

// Composer and document errors already hold a full sentence and are shown without the prefix.
// Everything else falls through to the last line, including a null error, which reads "Couldn't
// save the note: unexpected error".
QString CaptureComposer::userMessage(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const CaptureComposerError &composer) {
        return composer.sentence().isEmpty() ? u"Couldn't save that."_s : composer.sentence();
    } catch (const DocumentTextError &document) {
        return document.sentence().isEmpty() ? u"Couldn't read that file."_s : document.sentence();
    } catch (...) {
    }
    return u"Couldn't save the note: "_s + failureReason(error);
}

QString CaptureComposer::noteTitle(const QString &text)
{
    // The whole text is trimmed first so that leading blank lines cannot become the title, then
    // the line itself: "\n  Buy milk \nand eggs" gives "Buy milk".
    const QString line = trimmedWhitespaceAndNewlines(firstNonEmptyLine(trimmedWhitespaceAndNewlines(text)));
    return line.isEmpty() ? u"Untitled"_s : graphemePrefix(line, 80);
}

} // namespace quorvel
