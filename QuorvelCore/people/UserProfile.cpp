/*
 * Maps the signed-in user's row between JSON and UserProfile, and leaves the naming rules to
 * PersonName. Reading and writing share one set of options, so dates and ids are coded the same
 * way in both directions. The key strings are repeated in fromJson and toJson and must be changed
 * together, or a written row would no longer read back.
 */
#include "people/UserProfile.h"

#include "people/PersonName.h"
#include "support/BackendDates.h"

namespace quorvel {

namespace {

// Both directions must use these options: they carry the backend's date strategy and write ids in
// upper case.
JsonOptions rowOptions()
{
    return JsonOptions::withDates(BackendDates::strategy(), UuidCase::upper);
}

} // namespace

QString UserProfile::displayName() const
{
    // The last argument is reached only when there is no e-mail at all; an empty e-mail is
    // returned as the name.
    return PersonName::displayName(fullName, username, email, QStringLiteral("User"));
}

QString UserProfile::initials() const
{
    return PersonName::initials(fullName, username, email);
}

UserProfile UserProfile::fromJson(const Json &json)
{
    const JsonReader row(json, rowOptions());
    UserProfile profile;
    profile.id = row.required<QUuid>("id");
    profile.email = row.optional<QString>("email");
    profile.fullName = row.optional<QString>("full_name");
    profile.username = row.optional<QString>("username");
    profile.avatarUrl = row.optional<QString>("avatar_url");
    profile.createdAt = row.required<QDateTime>("created_at");
    profile.updatedAt = row.required<QDateTime>("updated_at");
    profile.primaryRecordingLanguage = row.optional<QString>("primary_recording_language");
    // An absent list stays unset instead of becoming an empty list, so the two remain
    // distinguishable after reading.
    if (auto languages = row.optional<QList<QString>>("additional_recording_languages"))
        profile.additionalRecordingLanguages = QStringList(*languages);
    if (auto words = row.optional<QList<QString>>("custom_vocabulary"))
        profile.customVocabulary = QStringList(*words);
    profile.vocabularyReplacements = row.optional<QList<VocabularyReplacement>>("vocabulary_replacements");
    profile.deleteAudioAfterTranscription = row.optional<bool>("delete_audio_after_transcription");
    profile.dictationCloudSync = row.optional<bool>("dictation_cloud_sync");
    return profile;
}

Json UserProfile::toJson() const
{
    JsonWriter row(rowOptions());
    row.set("id", id)
        .setOptional("email", email)
        .setOptional("full_name", fullName)
        .setOptional("username", username)
        .setOptional("avatar_url", avatarUrl)
        .set("created_at", createdAt)
        .set("updated_at", updatedAt)
        .setOptional("primary_recording_language", primaryRecordingLanguage);
    // Tests for presence, not for content: an empty list is still written, which is how a cleared
    // list differs from one that was never set.
    if (additionalRecordingLanguages)
        row.set("additional_recording_languages", QList<QString>(*additionalRecordingLanguages));
    if (customVocabulary)
        row.set("custom_vocabulary", QList<QString>(*customVocabulary));
    row.setOptional("vocabulary_replacements", vocabularyReplacements)
        .setOptional("delete_audio_after_transcription", deleteAudioAfterTranscription)
        .setOptional("dictation_cloud_sync", dictationCloudSync);
    return row.take();
}

} // namespace quorvel
