/*
 * Turns a pending capture into the words, tone and icon name its row shows. The functions keep no
 * state and work only from their arguments, so the same capture gives the same title and status
 * each time. The status line and the button title both follow the capture's state and must stay in
 * step: a row that asks for a tap on Retry needs a button of that name.
 */
#include "PendingCaptureRowText.h"

#include "notes/NoteDisplay.h"
#include "notes/NoteTextFormat.h"

using namespace Qt::StringLiterals;

namespace quorvel::PendingCaptureRowText {

QString title(const PendingCapture &capture)
{
    const bool meeting = capture.kind == PendingCapture::Kind::meeting;
    if (capture.origin == PendingCapture::Origin::recovered)
        return meeting ? u"Recovered meeting"_s : u"Recovered voice note"_s;
    return meeting ? u"Meeting not uploaded yet"_s : u"Voice note not uploaded yet"_s;
}

QString durationText(double seconds)
{
    return formatNoteDuration(seconds);
}

QString dateText(const QDateTime &recordedAt, const Clock &clock, const QLocale &locale, const QString &zoneId)
{
    return dayTimeLabel(recordedAt, clock, locale, zoneId);
}

StatusLine statusLine(const PendingCapture &capture, bool isUploading)
{
    // A running upload hides every other state, including an earlier error.
    if (isUploading)
        return {u"Uploading…"_s, Tone::brand};
    switch (capture.status.state) {
    case PendingCapture::Status::Case::awaitingConfirmation:
        return {u"Recovered after the app quit."_s, Tone::secondary};
    case PendingCapture::Status::Case::unrecoverable:
        return {u"Can't be recovered."_s, Tone::warning};
    case PendingCapture::Status::Case::waiting:
        break;
    }
    // Without a user the text asks for a tap and promises no automatic retry.
    if (!capture.userId)
        return {u"Saved on this computer. Tap Retry to upload."_s, Tone::secondary};
    // This needs both a recorded error and the mark that it was not about connectivity. A capture
    // without any error falls through to the text about being online.
    if (capture.lastError && capture.lastErrorIsConnectivity == false)
        return {u"Saved on this computer. Retrying soon."_s, Tone::secondary};
    return {u"Saved on this computer. Retrying when online."_s, Tone::secondary};
}

QString uploadButtonTitle(const PendingCapture &capture)
{
    switch (capture.status.state) {
    case PendingCapture::Status::Case::waiting:
        return u"Retry"_s;
    case PendingCapture::Status::Case::awaitingConfirmation:
        return u"Upload"_s;
    case PendingCapture::Status::Case::unrecoverable:
        break;
    }
    // Reached for an unrecoverable capture; the empty title means there is nothing to upload.
    return QString();
}

QString symbolName(PendingCapture::Kind kind)
{
    return kind == PendingCapture::Kind::meeting ? u"person.2.wave.2"_s : u"mic"_s;
}

QString toString(Tone tone)
{
    switch (tone) {
    case Tone::brand:
        return u"brand"_s;
    case Tone::secondary:
        return u"secondary"_s;
    case Tone::warning:
        return u"warning"_s;
    }
    return QString();
}

} // namespace quorvel::PendingCaptureRowText
