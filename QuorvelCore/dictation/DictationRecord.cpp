#include "dictation/DictationRecord.h"

#include "support/UuidSource.h"

namespace quorvel {

DictationRecord DictationRecord::polish(QString selectedText, QString polishedText, std::optional<QString> appBundleId,
                                        std::optional<QString> appName, QDateTime createdAt, UuidSource &uuids)
{
    DictationRecord record;
    record.id = uuids.next();
    record.rawText = std::move(selectedText);
    record.cleanedText = std::move(polishedText);
    record.appBundleId = std::move(appBundleId);
    record.appName = std::move(appName);
    record.createdAt = std::move(createdAt);
    record.source = QStringLiteral("mac");
    record.kind = QStringLiteral("polish");
    return record;
}

DictationRecord DictationRecord::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    DictationRecord record;
    record.id = reader.required<QUuid>("id");
    record.rawText = reader.optional<QString>("raw_text");
    record.cleanedText = reader.optional<QString>("cleaned_text");
    record.language = reader.optional<QString>("language");
    record.durationSeconds = reader.optional<double>("duration_seconds");
    record.appBundleId = reader.optional<QString>("app_bundle_id");
    record.appName = reader.optional<QString>("app_name");
    record.createdAt = reader.required<QDateTime>("created_at");
    record.source = reader.optional<QString>("source");
    record.kind = reader.optional<QString>("kind");
    return record;
}

Json DictationRecord::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id);
    writer.setOptional("raw_text", rawText).setOptional("cleaned_text", cleanedText).setOptional("language", language);
    writer.setOptional("duration_seconds", durationSeconds).setOptional("app_bundle_id", appBundleId);
    writer.setOptional("app_name", appName).set("created_at", createdAt);
    writer.setOptional("source", source).setOptional("kind", kind);
    return writer.take();
}

} // namespace quorvel
