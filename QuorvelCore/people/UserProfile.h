#pragma once

#include "people/VocabularyReplacement.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// The signed-in user's profiles row (snake_case keys). Dates use the backend client's date coding.
struct UserProfile
{
    QUuid id;
    std::optional<QString> email;
    std::optional<QString> fullName;
    std::optional<QString> username;
    std::optional<QString> avatarUrl;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> primaryRecordingLanguage;
    std::optional<QStringList> additionalRecordingLanguages;
    std::optional<QStringList> customVocabulary;
    std::optional<QList<VocabularyReplacement>> vocabularyReplacements;
    std::optional<bool> deleteAudioAfterTranscription;
    std::optional<bool> dictationCloudSync;

    // The name shown for the signed-in user: full name, "@" + username, e-mail, else "User".
    QString displayName() const;
    // Up to two upper-case characters for the avatar badge; "??" with nothing to take them from.
    QString initials() const;

    // Fails (JsonDecodingError) without id, created_at or updated_at.
    static UserProfile fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const UserProfile &, const UserProfile &) = default;
};

} // namespace quorvel
