/*
 * Runs the microphone check on a worker thread and folds its outcome, a thrown AudioError
 * included, into one of three values for the awaiting caller.
 */
#include "MicrophoneProbe.h"

#include "audio/AudioInput.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace quorvel {

QCoro::Task<MicrophoneProbeResult> probeMicrophone(AudioInput *input)
{
    // The worker answers with a value: an exception does not cross QtConcurrent's future.
    QFuture<MicrophoneProbeResult> answer = QtConcurrent::run([input] {
        try {
            return input->microphoneAvailable() ? MicrophoneProbeResult::available : MicrophoneProbeResult::unavailable;
        } catch (const AudioError &error) {
            // Only a missing server gets its own answer; every other AudioError counts as a source
            // that can't be opened.
            return error.kind() == AudioErrorKind::serverUnavailable ? MicrophoneProbeResult::noSoundServer
                                                                     : MicrophoneProbeResult::unavailable;
        }
    });
    co_return co_await answer;
}

} // namespace quorvel
