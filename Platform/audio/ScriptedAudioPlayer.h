#pragma once

#include "audio/AudioPlayer.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <cmath>
#include <limits>

namespace quorvel {

// A player driven by its test: it records what it is told, answers the length it is given, holds
// seeks and the length until released, and reports ticks, the end and a failed status on request.
class ScriptedAudioPlayer final : public AudioPlayer
{
    Q_OBJECT

public:
    explicit ScriptedAudioPlayer(QUrl url, QObject *parent = nullptr);

    void setDefaultRate(float rate) override { defaultRate = rate; }
    void setRate(float value) override { rate = value; }
    void play() override;
    void pause() override;
    void setMuted(bool value) override { muted = value; }
    void setVolume(float value) override { volume = value; }
    void setLooping(bool value) override { looping = value; }
    QString failureText() const override { return failure; }
    double currentTime() const override { return position; }
    Status status() const override { return currentStatus; }
    QCoro::Task<> seek(double seconds) override;
    QCoro::Task<std::optional<double>> loadDuration() override;

    // Test side. Releasing runs everything it resumes before it returns.
    void tick(double seconds);
    void end();
    void setStatus(Status status);
    void releaseSeeks();
    void answerDuration(std::optional<double> seconds);
    bool isWaitingForDuration() const { return durationWaiting; }

    QUrl url;
    float defaultRate = 1.0f;
    float rate = 0.0f;
    bool playing = false;
    bool muted = false;
    float volume = 1.0f;
    bool looping = false;
    QString failure;
    double position = std::numeric_limits<double>::quiet_NaN();
    Status currentStatus = Status::unknown;
    QList<double> seeks;
    int seeksWaiting = 0;
    bool holdSeeks = false;
    bool holdDuration = false;
    std::optional<double> duration;

Q_SIGNALS:
    void seeksReleased();
    void durationAnswered();

private:
    bool durationWaiting = false;
};

// Builds scripted players and keeps them for the test; new players take the defaults below.
class ScriptedAudioPlayerFactory final : public AudioPlayerFactory
{
public:
    std::unique_ptr<AudioPlayer> create(const QUrl &url) override;

    // The newest player still alive (null when none).
    ScriptedAudioPlayer *last() const;
    int createdCount() const { return int(players.size()); }

    std::optional<double> duration;
    bool holdDuration = false;
    bool holdSeeks = false;
    // Players built from now on start failed with this text; empty: they start fine.
    QString failWith;
    QList<QPointer<ScriptedAudioPlayer>> players;
};

} // namespace quorvel
