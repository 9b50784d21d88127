#pragma once

#include "audio/AudioInput.h"

namespace quorvel {

// The microphone through the PulseAudio client library (also PipeWire's pulse server): the default
// capture source, encoded to AAC by AacFileWriter. The server comes from the usual client settings
// (PULSE_SERVER, the user's runtime folder). It reads mono float at 44.1 kHz in 50 ms fragments on
// libpulse's threaded main loop; "available" means a capture stream on the default source opens.
class PulseAudioInput final : public AudioInput
{
public:
    bool microphoneAvailable() override;
    std::shared_ptr<AudioRecorder> createRecorder(const QString &path, const AudioRecorderSettings &settings) override;
};

} // namespace quorvel
