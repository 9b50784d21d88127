#pragma once

#include "audio/AudioPlayer.h"

#include <QtCore/QString>
#include <QtCore/QTimer>

#include <memory>
#include <optional>

namespace quorvel {

// The Linux player: a GStreamer playbin with scaletempo as its audio filter, so speech keeps its
// pitch at every speed. A speed is applied as a flushing, accurate seek carrying the rate, and every
// later seek carries the rate in force. End and errors come from the pipeline's bus; http(s) addresses
// are read through souphttpsrc, which needs a server that answers Range requests.
class GStreamerAudioPlayer final : public AudioPlayer
{
    Q_OBJECT

public:
    explicit GStreamerAudioPlayer(const QUrl &url, QObject *parent = nullptr);
    ~GStreamerAudioPlayer() override;

    // Why no player can be built here (GStreamer, playbin or scaletempo missing); nothing when one can.
    static std::optional<QString> unavailableReason();

    void setDefaultRate(float rate) override;
    void setRate(float rate) override;
    void play() override;
    void pause() override;
    void setMuted(bool muted) override;
    double currentTime() const override;
    Status status() const override { return m_status; }
    QCoro::Task<> seek(double seconds) override;
    QCoro::Task<std::optional<double>> loadDuration() override;

Q_SIGNALS:
    // The pipeline settled (prerolled, or finished a seek) or failed.
    void settled();

private:
    struct Pipeline;

    void handleBusMessage(void *message);
    void sendSeek(double seconds, double rate);
    void fail();

    std::unique_ptr<Pipeline> m_pipeline;
    QTimer m_tick;
    Status m_status = Status::unknown;
    float m_defaultRate = 1.0f;
    double m_appliedRate = 1.0;
    bool m_prerolled = false;
    bool m_playing = false;
    std::optional<double> m_seekAfterPreroll;
};

class GStreamerAudioPlayerFactory final : public AudioPlayerFactory
{
public:
    std::unique_ptr<AudioPlayer> create(const QUrl &url) override;
};

} // namespace quorvel
