#include "dictation/DictationResult.h"

#include "support/JsonDecodingError.h"

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

const Json *member(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

QString requiredText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        throw JsonDecodingError(object.contains(key) ? JsonDecodingError::Kind::valueNotFound
                                                     : JsonDecodingError::Kind::keyNotFound,
                                {QString::fromUtf8(key)});
    if (!value->is_string())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {QString::fromUtf8(key)}, QStringLiteral("expected text"));
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {QString::fromUtf8(key)}, QStringLiteral("expected text"));
    return QString::fromStdString(value->get<std::string>());
}

qint64 requiredInteger(const Json &object, const char *key, const char *parent)
{
    const Json *value = member(object, key);
    const QStringList path{QString::fromUtf8(parent), QString::fromUtf8(key)};
    if (!value)
        throw JsonDecodingError(JsonDecodingError::Kind::keyNotFound, path);
    if (!value->is_number_integer())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, path, QStringLiteral("expected an integer"));
    return value->get<qint64>();
}

} // namespace

DictationResult DictationResult::decode(const QByteArray &bytes)
{
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!json.is_object())
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, {}, QStringLiteral("The reply is not a JSON object."));
    DictationResult result;
    if (const std::optional<QString> id = optionalText(json, "dictation_id")) {
        const QUuid uuid = QUuid::fromString(*id);
        if (uuid.isNull())
            throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, {QStringLiteral("dictation_id")},
                                    QStringLiteral("not a UUID"));
        result.dictationId = uuid;
    }
    result.rawText = requiredText(json, "raw_text");
    result.text = requiredText(json, "text");
    result.language = optionalText(json, "language");
    result.cleanupModel = optionalText(json, "cleanup_model");
    if (const Json *loss = member(json, "content_loss_suspected")) {
        if (!loss->is_boolean())
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {QStringLiteral("content_loss_suspected")},
                                    QStringLiteral("expected a Boolean"));
        result.contentLossSuspected = loss->get<bool>();
    }
    if (const Json *timings = member(json, "timings")) {
        if (!timings->is_object())
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {QStringLiteral("timings")},
                                    QStringLiteral("expected an object"));
        result.timings = Timings{requiredInteger(*timings, "transcribe_ms", "timings"),
                                 requiredInteger(*timings, "cleanup_ms", "timings"),
                                 requiredInteger(*timings, "total_ms", "timings")};
    }
    return result;
}

} // namespace quorvel
