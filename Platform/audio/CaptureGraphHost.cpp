/*
 * Turns a capture graph failure into an exception whose message joins a fixed phrase, the status
 * number and an optional detail, while status and detail also stay readable on their own.
 */
#include "audio/CaptureGraphHost.h"

namespace quorvel {

namespace {

QString failureName(CaptureGraphFailure kind)
{
    // There is no default case, so a compiler can warn when a new enumerator lacks a phrase. A
    // value outside the enumeration falls through to the empty string.
    switch (kind) {
    case CaptureGraphFailure::ownProcessUnavailable:
        return QStringLiteral("own process unavailable");
    case CaptureGraphFailure::systemAudioRefused:
        return QStringLiteral("system audio refused");
    case CaptureGraphFailure::noOutputDevice:
        return QStringLiteral("no output device");
    case CaptureGraphFailure::aggregateFailed:
        return QStringLiteral("devices cannot be combined");
    case CaptureGraphFailure::keepAliveFailed:
        return QStringLiteral("keep-alive failed");
    case CaptureGraphFailure::ioProcedureFailed:
        return QStringLiteral("capture callback failed");
    case CaptureGraphFailure::captureFailed:
        return QStringLiteral("capture failed");
    case CaptureGraphFailure::microphoneRefused:
        return QStringLiteral("microphone refused");
    case CaptureGraphFailure::serverUnavailable:
        return QStringLiteral("sound server unavailable");
    }
    return {};
}

} // namespace

// systemAudioRefused with status -5 and detail "denied" reads "system audio refused (-5): denied";
// without a detail the text ends after the bracket. The base class is initialised first, so the
// message is built before detail is moved into its member.
CaptureGraphError::CaptureGraphError(CaptureGraphFailure kind, int status, QString detail)
    : KindedError(kind, failureName(kind) + QStringLiteral(" (") + QString::number(status) + QStringLiteral(")")
                            + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail))
    , m_status(status)
    , m_detail(std::move(detail))
{
}

} // namespace quorvel
