/*
 * Finds the audio of a waiting voice upload on disk and converts the record to and from JSON. The
 * two JSON methods share one set of key names, so a renamed key must change in both.
 */
#include "capture/PendingVoiceUpload.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace quorvel {

// Looks the file up afresh on each call, so the answer can change between calls as files come and
// go.
std::optional<QString> PendingVoiceUpload::localPath() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return std::nullopt;
    const QString path = QDir(documents).filePath(fileName);
    // A folder of the same name does not count, because isFile() is true for files alone.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

PendingVoiceUpload PendingVoiceUpload::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    PendingVoiceUpload upload;
    upload.entryId = reader.required<QUuid>("entryId");
    upload.fileName = reader.required<QString>("fileName");
    upload.audioDuration = reader.optional<double>("audioDuration");
    upload.timestamp = reader.required<QDateTime>("timestamp");
    upload.placeholderContent = reader.required<QString>("placeholderContent");
    upload.isVoice = reader.required<bool>("isVoice");
    // A record without this key starts at 0 attempts, while the required fields have no such
    // fallback.
    upload.attempts = reader.valueOr<qint64>("attempts", 0);
    upload.uploadedPath = reader.optional<QString>("uploadedPath");
    return upload;
}

Json PendingVoiceUpload::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("entryId", entryId)
        .set("fileName", fileName)
        .setOptional("audioDuration", audioDuration)
        .set("timestamp", timestamp)
        .set("placeholderContent", placeholderContent)
        .set("isVoice", isVoice)
        .set("attempts", attempts)
        .setOptional("uploadedPath", uploadedPath);
    return writer.take();
}

} // namespace quorvel
