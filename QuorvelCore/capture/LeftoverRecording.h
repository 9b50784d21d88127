#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QUrl>

#include <optional>

namespace quorvel {

// A recorder's file found in a capture folder that never reached the pending-capture store.
struct LeftoverRecording
{
    enum class Kind {
        unfinishedMeeting, // "meeting_….caf": a meeting capture file never converted
        meeting,           // "meeting_….m4a" without its ".caf" beside it
        voiceNote,         // "recording_….m4a" in the recordings folder
    };

    QUrl url;
    Kind kind = Kind::voiceNote;
    std::optional<QDateTime> recordedAt;

    friend bool operator==(const LeftoverRecording &, const LeftoverRecording &) = default;
};

// Picks the recorders' files out of two folder listings by name. Reads no folder, touches no file.
namespace LeftoverRecordingScan {

// The recording start encoded in a name such as "recording_1741079727431.m4a" (milliseconds since 1970).
std::optional<QDateTime> recordedAt(const QString &fileName);

// The recording a stop-time rewrite was turning into a plain file: ".recording_<ms>.m4a.part" (or a
// meeting's) names "recording_<ms>.m4a". nullopt for any other name.
std::optional<QString> partialRewriteTarget(const QString &fileName);

// Oldest first; entries without a time last; equal times keep their input order (meetings first).
QList<LeftoverRecording> classify(const QList<QUrl> &meetingFiles, const QList<QUrl> &voiceNoteFiles);

} // namespace LeftoverRecordingScan

} // namespace quorvel
