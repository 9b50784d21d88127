// A failed capture whose cause was the sound server or the microphone: its row goes once that answers again.
#include "VoiceCaptureCoordinator.h"

#include "EngineError.h"
#include "MacVoiceRecorder.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

namespace quorvel {

namespace {

// Rethrows the error to sort it by type, so the pointer must not be null. Kinds that are not named
// here, and foreign exception types, fall through to other.
VoiceCaptureCoordinator::ErrorCause causeOf(std::exception_ptr error)
{
    using Cause = VoiceCaptureCoordinator::ErrorCause;
    try {
        std::rethrow_exception(error);
    } catch (const RecorderError &recorder) {
        if (recorder.kind() == RecorderErrorKind::soundServerUnavailable)
            return Cause::soundServer;
        if (recorder.kind() == RecorderErrorKind::permissionDenied)
            return Cause::microphone;
    } catch (const EngineError &engine) {
        if (engine.isSoundServerMissing())
            return Cause::soundServer;
        if (engine.kind() == EngineErrorKind::microphonePermissionDenied)
            return Cause::microphone;
    } catch (...) {
    }
    return Cause::other;
}

} // namespace

void VoiceCaptureCoordinator::watchErrorCause(std::exception_ptr error)
{
    // Dropped before the cause is known, so a new failure ends the old watch even when it starts
    // none itself.
    m_errorCauseWatch.reset();
    const ErrorCause cause = causeOf(error);
    if (cause == ErrorCause::other)
        return;
    QPointer<VoiceCaptureCoordinator> self(this);
    // Remembered so that a check begun for this failure cannot dismiss the row of a later capture.
    const quint64 generation = m_startGeneration;
    m_errorCauseWatch = m_clock.repeating(errorCauseRecheck, [self, cause, generation] {
        // A check can outlast the interval; ticks that come meanwhile are skipped, so checks do
        // not overlap.
        if (self && !self->m_checkingErrorCause)
            fireAndForget(recheckErrorCause(self, cause, generation), QStringLiteral("VoiceCaptureCoordinator"));
    });
}

QCoro::Task<> VoiceCaptureCoordinator::recheckErrorCause(QPointer<VoiceCaptureCoordinator> self, ErrorCause cause,
                                                         quint64 generation)
{
    self->m_checkingErrorCause = true;
    bool gone = false;
    try {
        const bool microphone = co_await self->m_recorder.requestMicrophoneAccess();
        // An answer of either kind means that the sound server responded. If access is refused,
        // the result is false: a soundServer cause is gone, while a microphone cause stays until a
        // later check returns true.
        gone = microphone || cause == ErrorCause::soundServer;
    } catch (...) {
        // Still no sound server.
    }
    // The coordinator may have been destroyed during the await.
    if (!self)
        co_return;
    // Cleared on success and failure alike, otherwise the timer would never check again.
    self->m_checkingErrorCause = false;
    // The row still says what failed then: it goes as its cancel button would take it.
    if (gone && self->m_phase.state == PhaseState::error && self->m_startGeneration == generation && self->m_errorCauseWatch)
        self->cancelCapture();
}

} // namespace quorvel
