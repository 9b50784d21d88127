#pragma once

#include "notes/JournalEntry.h"
#include "notes/ProcessingState.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

class Clock;

// What screens show of a note. Lengths count user-perceived characters.

// The `stage` of a note's last error that marks a recording with nothing usable in it.
inline const QString audioUnusableStage = QStringLiteral("audio_unusable");
inline constexpr qsizetype displayTitleLimit = 60;
inline constexpr qsizetype contentPreviewLimit = 100;

// Pending and processing.
bool isInProgress(ProcessingStatus status);
// "Preparing...", "Processing...", "" or "Processing failed".
QString displayText(ProcessingStatus status);

// The title, or a stand-in for a recording still being transcribed, or one made from the text;
// its first character upper-cased.
QString displayTitle(const JournalEntry &entry);
// A typed note whose summary is absent or empty (a summary of spaces counts as present).
bool isTextWithoutSummary(const JournalEntry &entry);
// A title from the first non-empty line of `text`: its first sentence when that has 8 to `limit`
// characters, else the line (cut at a word and ended with "…" when longer than `limit`). The dots of a
// link end no sentence; a line that is one link gives the link's host without "www.".
QString derivedTitle(QStringView text, qsizetype limit);
// The host (without "www.") when the first non-empty line of `text` is a single http(s) or "www." link.
std::optional<QString> linkOnlyTitle(QStringView text);
// The cleaned text, cut to 100 characters followed by "..." when longer.
QString contentPreview(const JournalEntry &entry);
// Generated text without the assistant's task tags, with mention links turned into "@Name".
QString cleanAIText(QStringView text);
// "Today, 9:05 AM", "Yesterday, 9:05 AM" or "Mar 1, 9:05 AM" in `locale` and the zone `zoneId`
// (empty: the device's zone); "today" is the clock's day in that zone.
QString dayTimeLabel(const QDateTime &moment, const Clock &clock, const QLocale &locale = QLocale(),
                     const QString &zoneId = {});
// dayTimeLabel of the note's timestamp.
QString timestampLabel(const JournalEntry &entry, const Clock &clock, const QLocale &locale = QLocale(),
                       const QString &zoneId = {});

QStringList imagePaths(const JournalEntry &entry);
bool hasImages(const JournalEntry &entry);
double taskCompletionRatio(const JournalEntry &entry);
qsizetype completedTaskCount(const JournalEntry &entry);
bool allTasksCompleted(const JournalEntry &entry);
qsizetype pendingTodoCount(const JournalEntry &entry);
bool hasConversation(const JournalEntry &entry);
qsizetype conversationCount(const JournalEntry &entry);
QString combinedRawContent(const JournalEntry &entry);

// Failed, with the exact stage "audio_unusable".
bool isAudioUnusableFailure(const JournalEntry &entry);
// Failed for any other reason.
bool isRetryableFailure(const JournalEntry &entry);

// "Key: value" lines of both lists merged per key: known keys first in their fixed order, then the
// rest; each key's distinct values sorted and joined with ", ".
QStringList mergedContextLines(const QStringList &first, const QStringList &second);

} // namespace quorvel
