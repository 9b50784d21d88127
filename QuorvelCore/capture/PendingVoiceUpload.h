#pragma once

#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// An older, simpler record of a voice note waiting to upload (audio in the user's Documents folder).
// Nothing in the app stores it; it only has its JSON form. The date form is the coder's.
struct PendingVoiceUpload
{
    QUuid entryId;
    QString fileName;
    std::optional<double> audioDuration;
    QDateTime timestamp;
    QString placeholderContent;
    bool isVoice = true;
    qint64 attempts = 0;
    std::optional<QString> uploadedPath;

    bool operator==(const PendingVoiceUpload &) const = default;

    // The audio in the Documents folder, only when the file exists there.
    std::optional<QString> localPath() const;

    static PendingVoiceUpload fromJson(const Json &json, const JsonOptions &options = {});
    Json toJson(const JsonOptions &options = {}) const;
};

} // namespace quorvel
