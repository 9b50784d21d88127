// The transcription function's three requests and the mapping of their failures.
#include "dictation/DictationService.h"

#include "dictation/DictationError.h"
#include "dictation/MultipartFormData.h"
#include "gateway/SupabaseService.h"

#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "backend/FunctionsClient.h"
#include "preferences/Preferences.h"
#include "support/UuidSource.h"
#include "support/OffThread.h"
#include "support/UuidText.h"
#include "support/WithTimeout.h"

#include <nlohmann/json.hpp>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimeZone>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

QString functionName()
{
    return QString::fromUtf16(DictationService::function);
}

bool present(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

HeaderList dictationHeaders(const QByteArray &contentType, const QString &timeZone, const QString &key)
{
    return {{QByteArrayLiteral("Content-Type"), contentType},
            {QByteArrayLiteral("x-dictation-tz"), timeZone.toUtf8()},
            {QByteArrayLiteral("x-dictation-key"), key.toUtf8()}};
}

// The message of a JSON error body, when it has a non-empty one.
std::optional<QString> errorBodyMessage(const QByteArray &body)
{
    const Json json = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto found = json.find("message");
    if (found == json.end() || !found->is_string())
        return std::nullopt;
    QString message = QString::fromStdString(found->get<std::string>());
    return message.isEmpty() ? std::nullopt : std::optional<QString>(std::move(message));
}

} // namespace

QString DictationService::timeZoneId() const
{
    return m_timeZoneId.isEmpty() ? QString::fromUtf8(QTimeZone::systemTimeZoneId()) : m_timeZoneId;
}

QString DictationService::vocabRevision() const
{
    return QString::number(m_gateway->standardPreferences().intValue(QString::fromUtf16(vocabRevisionKey)).value_or(0));
}

DictationError DictationService::errorFrom(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DictationError &dictation) {
        return dictation;
    } catch (const TimeoutError &) {
        return DictationError::network();
    } catch (const BackendError &backend) {
        if (backend.isTransport())
            return DictationError::network();
        if (backend.kind() != BackendErrorKind::functionsHttp && backend.kind() != BackendErrorKind::http)
            return DictationError::server(QString::fromUtf8(backend.what()));
        const int status = backend.status();
        if (status == 401)
            return DictationError::notAuthenticated();
        if (status == 413)
            return DictationError::fileTooLarge();
        if (std::optional<QString> message = errorBodyMessage(backend.body()))
            return DictationError::server(std::move(*message));
        return DictationError::server(QStringLiteral("Transcription failed (HTTP %1).").arg(status));
    } catch (const std::exception &other) {
        return DictationError::server(QString::fromUtf8(other.what()));
    } catch (...) {
        return DictationError::server(QStringLiteral("Transcription failed."));
    }
}

QCoro::Task<DictationResult> DictationService::transcribe(Upload upload)
{
    if (!m_gateway || !m_gateway->currentUser())
        throw DictationError::notAuthenticated();
    // Audio kept in memory (a full disk) goes as it is; a recording file is read on a worker.
    QByteArray audio = upload.audio;
    if (audio.isEmpty()) {
        audio = co_await runOffThread([path = upload.audioFile] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw DictationError::server(QStringLiteral("The recording file is missing."));
            return file.readAll();
        });
        if (!m_gateway || !m_gateway->currentUser())
            throw DictationError::notAuthenticated();
    }

    const QString key = lowerText(upload.dictationKey);
    const QString timeZone = timeZoneId();
    std::optional<QString> languageHint;
    if (const std::optional<UserProfile> &profile = m_gateway->userProfile())
        languageHint = profile->primaryRecordingLanguage;

    MultipartFormData form(QStringLiteral("QuorvelDictation-") + upperText(m_uuids->next()));
    form.appendFile(QStringLiteral("file"), QFileInfo(upload.audioFile).fileName(), QStringLiteral("audio/m4a"), audio);
    form.appendField(QStringLiteral("duration_ms"), QString::number(upload.durationMs));
    if (present(upload.appBundleId))
        form.appendField(QStringLiteral("app_bundle_id"), *upload.appBundleId);
    if (present(upload.appName))
        form.appendField(QStringLiteral("app_name"), *upload.appName);
    if (present(languageHint))
        form.appendField(QStringLiteral("language_hint"), *languageHint);
    form.appendField(QStringLiteral("vocab_rev"), vocabRevision());
    if (!upload.smartFormatting)
        form.appendField(QStringLiteral("formatting"), QStringLiteral("off"));
    if (present(upload.source))
        form.appendField(QStringLiteral("source"), *upload.source);
    if (!key.isEmpty())
        form.appendField(QStringLiteral("dictation_key"), key);
    if (!timeZone.isEmpty())
        form.appendField(QStringLiteral("tz"), timeZone);

    FunctionInvocation invocation;
    invocation.body = form.finish();
    invocation.headers = dictationHeaders(form.contentType().toUtf8(), timeZone, key);
    try {
        QCoro::Task<BackendResponse> call = m_gateway->client().functions().invoke(functionName(), std::move(invocation));
        const BackendResponse response = co_await withTimeout(&m_gateway->clock(), transcribeSeconds, std::move(call));
        co_return DictationResult::decode(response.body);
    } catch (...) {
        throw errorFrom(std::current_exception());
    }
}

QCoro::Task<> DictationService::warmUp()
{
    if (!m_gateway || !m_gateway->currentUser())
        co_return;
    const QString timeZone = timeZoneId();
    FunctionInvocation invocation;
    invocation.body = Json{{"warmup", true}, {"vocab_rev", vocabRevision().toStdString()}, {"tz", timeZone.toStdString()}};
    invocation.headers = dictationHeaders(QByteArrayLiteral("application/json"), timeZone, lowerText(m_uuids->next()));
    try {
        QCoro::Task<BackendResponse> call = m_gateway->client().functions().invoke(functionName(), std::move(invocation));
        const BackendResponse response = co_await withTimeout(&m_gateway->clock(), warmUpSeconds, std::move(call));
        (void)response.json();
    } catch (...) {
        // A cold function only makes the first dictation slower.
    }
}

QCoro::Task<DictationResult> DictationService::cleanUpText(QString text, std::optional<QString> appName, QString source,
                                                           QUuid dictationKey)
{
    if (!m_gateway || !m_gateway->currentUser())
        throw DictationError::notAuthenticated();
    const QString key = lowerText(dictationKey);
    const QString timeZone = timeZoneId();
    Json body{{"text", text.toStdString()}, {"vocab_rev", vocabRevision().toStdString()}};
    if (appName)
        body["app_name"] = appName->toStdString();
    body["source"] = source.toStdString();
    body["dictation_key"] = key.toStdString();
    body["tz"] = timeZone.toStdString();
    FunctionInvocation invocation;
    invocation.body = std::move(body);
    invocation.headers = dictationHeaders(QByteArrayLiteral("application/json"), timeZone, key);
    try {
        QCoro::Task<BackendResponse> call = m_gateway->client().functions().invoke(functionName(), std::move(invocation));
        const BackendResponse response = co_await withTimeout(&m_gateway->clock(), textSeconds, std::move(call));
        co_return DictationResult::decode(response.body);
    } catch (...) {
        throw errorFrom(std::current_exception());
    }
}

} // namespace quorvel
