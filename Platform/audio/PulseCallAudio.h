#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace quorvel {

class VoiceAudioTrack;

// Both directions of a voice call through the sound server: a record stream from the default microphone
// and a playback stream to the default output, each 16 kHz mono s16le with "media.role" = "phone" (so the
// server's echo canceller applies where it is loaded). Each buffer reaches its track's renderers on the
// server connection's thread.
class PulseCallAudio
{
public:
    static constexpr int sampleRate = 16000;

    // `microphoneFrames` runs on the audio thread with each recorded buffer while not muted.
    PulseCallAudio(std::shared_ptr<VoiceAudioTrack> microphone, std::shared_ptr<VoiceAudioTrack> agent,
                   std::function<void(QByteArray)> microphoneFrames);
    ~PulseCallAudio();

    // Opens both streams; false (with `problem` set) when either cannot open. Waits for the sound server, which
    // may have stopped answering: call off the user-interface thread.
    bool open(QString *problem);
    // Queues the agent's PCM for playback, whole samples only (an odd byte would shift every later one); any thread.
    void play(const QByteArray &pcm);
    // Stops handing microphone frames over; the microphone's meter keeps running.
    void setMuted(bool muted);

    // Whether a record stream on the default microphone can open right now (opened and closed at once).
    // Blocks: call off the user-interface thread.
    static bool microphoneOpens();

private:
    struct Streams;
    std::unique_ptr<Streams> m_streams;
};

} // namespace quorvel
