#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

namespace quorvel {

class ZipReader;

// Recognises text copied out of a chat export (WhatsApp, Signal, Telegram style), so that it can be filed
// as a chat rather than as plain text. Pure; any thread.
namespace ChatDetector {

// Lines examined at most: a long text costs no more than this many pattern tests.
inline constexpr int linesExamined = 400;

// At least two of the first 400 lines open a message: a date and a time (bracketed, or followed by a
// dash), or a bracketed time and date, then a sender and ": ".
bool looksLikeChat(const QString &text);

// The transcript member of a chat export.
inline const QString chatFileName = QStringLiteral("_chat.txt");
// Extensions of a chat's photos and voice messages, and the 28 that are never chat media.
const QSet<QString> &imageExtensions();
const QSet<QString> &audioExtensions();
const QSet<QString> &otherExtensions();

// The archive holds a member whose last path component is "_chat.txt" in any letter case, in any folder.
bool isChatArchive(const ZipReader &archive);
// A member worth carrying along with the chat: a photo or an audio message, by extension first, then by
// the names exporters give them ("IMG-", "PTT-", "AUD-", "PHOTO", "AUDIO"; never stickers, GIFs or video).
bool isMediaAttachment(const QString &fileName);

} // namespace ChatDetector

} // namespace quorvel
