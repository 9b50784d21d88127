/*
 * Builds the meeting recorder's errors, each pairing a kind with the sentence to show.
 * fromGraphFailure translates the failures of a graph build into these kinds, many of them as
 * startFailed with a reason. That reason is kept apart from the sentence because
 * isSoundServerMissing reads it back to recognise a lost sound server.
 */
#include "EngineError.h"

#include "MacVoiceRecorder.h"
#include "audio/CaptureGraphHost.h"

namespace quorvel {

EngineError::EngineError(EngineErrorKind kind, QString sentence, int status, QString reason)
    : KindedError(kind, std::move(sentence))
    , m_status(status)
    , m_reason(std::move(reason))
{
}

EngineError EngineError::systemAudioPermissionDenied(int status)
{
    // A sound server has no privacy setting to point at: recording a sink's monitor is what may be refused.
    return {EngineErrorKind::systemAudioPermissionDenied,
            QStringLiteral("Recording this computer's sound output is needed to capture the other side of the call. "
                           "Check that your sound server allows recording its output monitor."),
            status};
}

EngineError EngineError::aggregateFailed(int status)
{
    return {EngineErrorKind::aggregateFailed,
            QStringLiteral("Couldn't set up meeting audio capture (") + QString::number(status) + QStringLiteral(")."), status};
}

EngineError EngineError::startFailed(QString reason)
{
    // The reason goes in twice: inside the sentence, and alone for callers that compare it. "x"
    // gives "Couldn't start meeting recording: x" with reason() "x" and status 0.
    return {EngineErrorKind::startFailed, QStringLiteral("Couldn't start meeting recording: ") + reason, 0, reason};
}

EngineError EngineError::remuxFailed(QString reason)
{
    return {EngineErrorKind::remuxFailed, QStringLiteral("Couldn't finalize the meeting recording: ") + reason, 0, reason};
}

EngineError EngineError::microphonePermissionDenied()
{
    // The same sentence as the voice recorder's: there is no per-app microphone permission here either.
    return {EngineErrorKind::microphonePermissionDenied, RecorderError::permissionDenied().sentence()};
}

EngineError EngineError::notRecording()
{
    return {EngineErrorKind::notRecording, QStringLiteral("Not currently recording.")};
}

EngineError EngineError::fromGraphFailure(const CaptureGraphError &failure)
{
    // Used by the two cases that put the code into their reason text; startFailed itself stores
    // status 0.
    const QString status = QString::number(failure.status());
    switch (failure.kind()) {
    case CaptureGraphFailure::ownProcessUnavailable:
        return startFailed(QStringLiteral("could not resolve own audio process"));
    case CaptureGraphFailure::systemAudioRefused:
        return systemAudioPermissionDenied(failure.status());
    case CaptureGraphFailure::noOutputDevice:
        return startFailed(QStringLiteral("no output device available"));
    case CaptureGraphFailure::aggregateFailed:
        return aggregateFailed(failure.status());
    case CaptureGraphFailure::keepAliveFailed:
        return startFailed(QStringLiteral("keep-alive output failed: ") + failure.detail());
    case CaptureGraphFailure::ioProcedureFailed:
        return startFailed(QStringLiteral("could not create IO proc (") + status + QStringLiteral(")"));
    case CaptureGraphFailure::captureFailed:
        return startFailed(QStringLiteral("could not start capture (") + status + QStringLiteral(")"));
    case CaptureGraphFailure::microphoneRefused:
        return microphonePermissionDenied();
    case CaptureGraphFailure::serverUnavailable:
        // This must stay the very text of soundServerMissing(): the engine's rebuild loop counts
        // lost-server attempts by comparing it, and a different wording would make it retry
        // without end.
        return startFailed(soundServerMissing());
    }
    // Reached only by a kind with no case above. Leaving out a default label lets the compiler
    // warn when a new kind is added.
    return startFailed(failure.sentence());
}

} // namespace quorvel
