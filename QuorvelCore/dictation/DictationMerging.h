#pragma once

#include "dictation/DictationRecord.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <chrono>

namespace quorvel {

// "Newest first": later createdAt first; on equal dates the greater upper-case id text first.
bool isNewerDictation(const DictationRecord &a, const DictationRecord &b);

// The dictation history kept on disk and shown: one record per id, newest first, capped.
namespace LocalDictationHistory {
inline constexpr std::chrono::seconds maxAge{2'592'000};
inline constexpr qsizetype maxCount = 500;

// Incoming records win over stored ones with the same id (within one list the last one wins); with
// `applyAgeCap`, records not strictly younger than `maxAge` are dropped.
QList<DictationRecord> merged(const QList<DictationRecord> &existing, const QList<DictationRecord> &incoming,
                              const QDateTime &now, bool applyAgeCap);
} // namespace LocalDictationHistory

// The short list of latest dictations shown in the island's bubble.
namespace RecentDictations {
inline constexpr qsizetype limit = 5;

// Incoming records first: the first occurrence of an id wins. Newest first, at most `limit`.
QList<DictationRecord> merge(const QList<DictationRecord> &existing, const QList<DictationRecord> &incoming,
                             qsizetype limit);
// "now", "5m", "3h", "2d".
QString relativeTime(const QDateTime &created, const QDateTime &now);
} // namespace RecentDictations

// What to do with a dictation that arrives from the watch.
namespace RemoteDictationPlan {
inline constexpr double maxAgeSeconds = 90;

enum class Reason { stale, screenLocked, dictationInProgress, unsafeForTarget };

struct Outcome
{
    enum class Kind { fileOnly, insert, drop };

    Kind kind = Kind::insert;
    // Only for fileOnly.
    std::optional<Reason> reason;

    static Outcome fileOnly(Reason why) { return Outcome{Kind::fileOnly, why}; }
    static Outcome insert() { return Outcome{Kind::insert, std::nullopt}; }
    static Outcome drop() { return Outcome{Kind::drop, std::nullopt}; }

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// First match wins: empty text drops; a running dictation, a locked screen, multi-line text for a
// terminal and an age over 90 s only file the dictation; otherwise it is typed.
Outcome decide(double age, bool screenLocked, bool isBusy, bool textIsEmpty, bool targetIsShellLike,
               bool textIsMultiline);

// The window classes (X11 WM_CLASS instance or class name) of terminal emulators, lower-case: typing a
// line break there runs a command.
const QStringList &terminalWindowClasses();
// Whether the front window's class, compared lower-cased, is on that list.
bool isShellLikeWindowClass(QStringView windowClass);
// Whether the text holds a line feed, vertical tab, form feed, carriage return, U+0085, U+2028 or U+2029.
bool textIsMultiline(QStringView text);
} // namespace RemoteDictationPlan

QString toString(RemoteDictationPlan::Reason reason);
QString toString(const RemoteDictationPlan::Outcome &outcome);

} // namespace quorvel
