#include "capture/CaptureComposerError.h"

#include "ai/OpenAIError.h"
#include "backend/BackendError.h"
#include "support/Json.h"
#include "support/TextRules.h"

#include <QtCore/QStringList>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace quorvel {

CaptureComposerError::CaptureComposerError(CaptureComposerErrorKind kind, QString name, QString reason)
    : KindedError(kind, describe(kind, name, reason))
    , m_name(std::move(name))
    , m_reason(std::move(reason))
{
}

QString CaptureComposerError::describe(CaptureComposerErrorKind kind, const QString &name, const QString &reason)
{
    using K = CaptureComposerErrorKind;
    switch (kind) {
    case K::imageUnreadable: return u"Couldn't open "_s + name + u" as an image."_s;
    case K::documentUnsupported:
        return u"Can't read "_s + name + u". Supported files: "_s + supportedDocumentExtensions + u'.';
    case K::documentEmpty: return name + u" has no text to pull out — a scanned PDF needs OCR first."_s;
    case K::photoReadFailed: return u"Couldn't read "_s + name + u": "_s + reason;
    case K::saveFailed: return u"Couldn't save the note: "_s + reason;
    case K::notAuthenticated: return u"Sign in to capture."_s;
    case K::empty: return u"Nothing to save yet."_s;
    case K::imageTextExtractionUnavailable: return u"Image reading isn't available right now."_s;
    case K::tooManyPhotos: return u"Up to 5 photos per note."_s;
    case K::tooManyDocuments: return u"Up to 3 files per note."_s;
    case K::linkHeld: return u"A link is saved on its own. Send it or remove it first."_s;
    case K::filesHeld: return u"A link is saved on its own. Send the files first, or remove them."_s;
    }
    return u"Couldn't save that."_s;
}

std::optional<QString> aiErrorBodyMessage(const QString &body)
{
    const std::optional<Json> json = tryParseJson(body.toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    const auto nonEmptyText = [](const Json &object, const char *key) -> std::optional<QString> {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_string() || it->get_ref<const std::string &>().empty())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    if (auto message = nonEmptyText(*json, "message"))
        return message;
    const auto error = json->find("error");
    if (error != json->end() && error->is_object())
        return nonEmptyText(*error, "message");
    return nonEmptyText(*json, "error");
}

namespace {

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
        return aiErrorBodyMessage(error.message()).value_or(u"the AI service returned an error"_s);
    }
    return u"the AI service returned an error"_s;
}

// The unqualified name of the thrown type ("std::bad_alloc" gives "bad_alloc").
QString thrownTypeName()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return u"error"_s;
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                      std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type->name());
    if (const qsizetype colons = name.lastIndexOf(u"::"_s); colons >= 0)
        name = name.mid(colons + 2);
    return name;
}

QString rawReason(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OpenAIError &ai) {
        return aiReason(ai);
    } catch (const BackendError &backend) {
        if (backend.isTransport())
            return backend.sentence();
        if (backend.kind() == BackendErrorKind::http)
            return backend.code().isEmpty() ? backend.message() : backend.code() + u' ' + backend.message();
        return u"unexpected "_s + thrownTypeName();
    } catch (const CaptureComposerError &composer) {
        const QString text = composer.sentence();
        return text.isEmpty() ? u"unknown error"_s : text;
    } catch (...) {
        return u"unexpected "_s + thrownTypeName();
    }
}

} // namespace

QString captureFailureReason(const std::exception_ptr &error)
{
    if (!error)
        return u"unexpected error"_s;
    QString reason = rawReason(error);
    const QStringList lines = reason.split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        reason = lines.first();
    reason = trimmedWhitespaceAndNewlines(reason);
    if (graphemeCount(reason) >= 161)
        reason = graphemePrefix(reason, 160) + u'…';
    return reason;
}

} // namespace quorvel
