#pragma once

#include <qcoro/qcorotask.h>

namespace quorvel {

class AudioInput;

// What opening the default capture source found. Linux asks no permission: a source that opens is allowed.
enum class MicrophoneProbeResult { available, unavailable, noSoundServer };

// Tries the default capture source on a worker thread; `input` must outlive the answer.
QCoro::Task<MicrophoneProbeResult> probeMicrophone(AudioInput *input);

} // namespace quorvel
