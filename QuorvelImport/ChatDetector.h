#pragma once

#include <QtCore/QString>

namespace quorvel {

// Recognises text copied out of a chat export (WhatsApp, Signal, Telegram style), so that it can be filed
// as a chat rather than as plain text. Pure; any thread.
namespace ChatDetector {

// Lines examined at most: a long text costs no more than this many pattern tests.
inline constexpr int linesExamined = 400;

// At least two of the first 400 lines open a message: a date and a time (bracketed, or followed by a
// dash), or a bracketed time and date, then a sender and ": ".
bool looksLikeChat(const QString &text);

} // namespace ChatDetector

} // namespace quorvel
