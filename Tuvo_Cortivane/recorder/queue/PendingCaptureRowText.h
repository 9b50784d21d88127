#pragma once

#include "capture/PendingCapture.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>

namespace quorvel {

class Clock;

// The texts of one recording waiting on this computer in the notes list.
namespace PendingCaptureRowText {

enum class Tone { brand, secondary, warning };

struct StatusLine
{
    QString text;
    Tone tone = Tone::secondary;

    friend bool operator==(const StatusLine &, const StatusLine &) = default;
};

QString title(const PendingCapture &capture);
// "1:05", "1:02:05"; "0:00" for a duration that is not a finite, positive number of seconds.
QString durationText(double seconds);
// "Today, 9:05 AM", "Yesterday, 9:05 AM" or "Mar 1, 9:05 AM".
QString dateText(const QDateTime &recordedAt, const Clock &clock, const QLocale &locale = QLocale(),
                 const QString &zoneId = {});
StatusLine statusLine(const PendingCapture &capture, bool isUploading);
// "Retry" while waiting, "Upload" for a recovered recording, empty when it cannot be uploaded.
QString uploadButtonTitle(const PendingCapture &capture);
QString symbolName(PendingCapture::Kind kind);
QString toString(Tone tone);

} // namespace PendingCaptureRowText

} // namespace quorvel
