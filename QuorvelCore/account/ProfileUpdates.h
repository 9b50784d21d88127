#pragma once

#include "people/VocabularyReplacement.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

// Typed update bodies of the profiles row. updated_at is date-typed: the backend client's date form.

// The one body that writes an explicit null: no language clears the column.
struct LanguageUpdate
{
    std::optional<QString> primaryRecordingLanguage;
    QDateTime updatedAt;
    Json toJson() const;
};

struct LanguagesUpdate
{
    QStringList additionalRecordingLanguages;
    QDateTime updatedAt;
    Json toJson() const;
};

struct VocabularyUpdate
{
    QStringList customVocabulary;
    QDateTime updatedAt;
    Json toJson() const;
};

struct ReplacementsUpdate
{
    QList<VocabularyReplacement> vocabularyReplacements;
    QDateTime updatedAt;
    Json toJson() const;
};

// A device_tokens row as the iPhone check reads it.
struct DeviceTokenPlatformRow
{
    QString platform;
    static DeviceTokenPlatformRow fromJson(const Json &json);
};

// One row of the delete_user_account reply.
struct DeleteUserResponse
{
    bool success = false;
    std::optional<QString> message;
    static DeleteUserResponse fromJson(const Json &json);
};

} // namespace quorvel
