/*
 * Turns profile changes into JSON bodies, each holding one profile column plus updated_at, and
 * reads two small backend rows back into structs. The bodies all start from the same writer, so
 * updated_at takes the same date form in each.
 */
#include "account/ProfileUpdates.h"

#include "support/BackendDates.h"

namespace quorvel {

namespace {

JsonWriter bodyWriter()
{
    return JsonWriter(JsonOptions::withDates(BackendDates::strategy()));
}

} // namespace

Json LanguageUpdate::toJson() const
{
    JsonWriter body = bodyWriter();
    if (primaryRecordingLanguage)
        body.set("primary_recording_language", *primaryRecordingLanguage);
    else
        body.setNull("primary_recording_language");
    // Both branches write the key, so the body always names the column, either with the chosen
    // language or with null.
    return body.set("updated_at", updatedAt).take();
}

Json LanguagesUpdate::toJson() const
{
    return bodyWriter().set("additional_recording_languages", QList<QString>(additionalRecordingLanguages)).set("updated_at", updatedAt).take();
}

Json VocabularyUpdate::toJson() const
{
    return bodyWriter().set("custom_vocabulary", QList<QString>(customVocabulary)).set("updated_at", updatedAt).take();
}

Json ReplacementsUpdate::toJson() const
{
    return bodyWriter().set("vocabulary_replacements", vocabularyReplacements).set("updated_at", updatedAt).take();
}

DeviceTokenPlatformRow DeviceTokenPlatformRow::fromJson(const Json &json)
{
    const JsonReader row(json);
    return {row.required<QString>("platform")};
}

DeleteUserResponse DeleteUserResponse::fromJson(const Json &json)
{
    const JsonReader row(json);
    // A row without success fails the read, while one without message still gives a result.
    return {row.required<bool>("success"), row.optional<QString>("message")};
}

} // namespace quorvel
