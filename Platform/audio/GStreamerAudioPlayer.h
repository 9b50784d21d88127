#pragma once

#include "audio/AudioPlayer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>

namespace quorvel {

template<typename Value>
class Settlement;

// The Linux player: a GStreamer playbin with scaletempo as its audio filter, so speech keeps its
// pitch at every speed. A speed is applied as a flushing, accurate seek carrying the rate, and every
// later seek carries the rate in force; a speed asked for while the file opens is sent, and playing
// started, once it is open. Seeks go to the pipeline one at a time, on the turn after they are asked for: a
// seek asked for while another is in flight waits (a later one replaces it, and a speed asked for meanwhile
// rides along), always into a paused pipeline, and each finishes on the first settle message posted after it
// was sent, or once the pipeline stands still without one. The pipeline plays again only once the last seek
// is done. End and errors come from the pipeline's bus; http(s) addresses are read
// through souphttpsrc, which needs a server that answers Range requests. A seek ends on the first
// ASYNC_DONE posted after it (the bin numbers its messages), or, looked at every 0.25 s, once the pipeline
// stands still with none posted since. Each time the pipeline is told to play, its clock (the sound server's
// stream time) is read by nothing here until the sink has been handed more samples than the server holds
// before it starts: read earlier it can leap ahead and stand still for good. Meanwhile the position holds
// where playing began and a pause or seek waits (about 0.1 s). A position that stands still for three seconds
// of playing all the same opens the file again there (READY, then PAUSED) and plays on, at most three times
// per seek or play. The position ticks every 0.25 s. Error
// messages are logged by kind only (addresses carry signed tokens). `setLooping` makes every seek a segment
// seek and answers each segment-done with a non-flushing one to the start, so a loop has no gap and no end. The
// sink hands the sound server a tenth of a second at a time (its own 10 ms woke the server's thread 150 times a
// second while anything played).
class GStreamerAudioPlayer final : public AudioPlayer
{
    Q_OBJECT

public:
    explicit GStreamerAudioPlayer(const QUrl &url, QObject *parent = nullptr);
    ~GStreamerAudioPlayer() override;

    // Why no player can be built here (GStreamer, playbin or scaletempo missing); nothing when one can.
    static std::optional<QString> unavailableReason();
    // Starts GStreamer on a worker (it reads its plugin registry, and scans every plugin on a first run or after
    // an update: seconds on a slow disk), so the first sound played does not wait for it on the UI thread; a
    // player made meanwhile waits only for what is left. Called once the main window has drawn its first frame:
    // the scan's process would take the processor from that frame.
    static void startAhead();

    void setDefaultRate(float rate) override;
    void setRate(float rate) override;
    void play() override;
    void pause() override;
    void setMuted(bool muted) override;
    void setVolume(float volume) override;
    // Plays the file as one segment and seeks back to its start at the segment's end (no flush), so the
    // loop point has no gap.
    void setLooping(bool looping) override;
    QString failureText() const override { return m_failure; }
    double currentTime() const override;
    Status status() const override { return m_status; }
    QCoro::Task<> seek(double seconds) override;
    QCoro::Task<std::optional<double>> loadDuration() override;

    // How far the sink has been handed sound, at the end of its latest sample: in running time (seconds from
    // nought again after each flush, advancing at the sound server's pace while playing) and in the file's
    // time. Read from the sample, never the clock, so a look cannot disturb playing: the stream's own time,
    // against which a standstill of the position and the speed in force are judged whatever the load.
    struct HandedSound
    {
        double runningTime = 0;
        double fileTime = 0;
    };
    // Nothing before the first sample.
    std::optional<HandedSound> handedSound() const;

Q_SIGNALS:
    // The pipeline settled (prerolled, or finished a seek) or failed.
    void settled();

private:
    struct Pipeline;

    struct Seek
    {
        double seconds = 0;
        double rate = 1.0;
        // The highest seek() call this one answers.
        quint64 ticket = 0;
        // Settle messages posted before it was sent, and its own number.
        quint64 settlesBefore = 0;
        quint64 number = 0;
    };

    // `settle`: the number of a settle message in the order it was posted (0 for other messages).
    void handleBusMessage(void *message, quint64 settle);
    // Asks for a seek; it goes at once unless one is in flight or the pipeline is not prerolled yet.
    void requestSeek(double seconds, double rate);
    // Applies the waiting seek or playing on the next turn of the event loop.
    void applyOnNextTurn();
    void sendNextSeek();
    // Sets the pipeline's state (a GstState) and keeps whether it was told to play; answers the change's result.
    int setPipelineState(int state);
    // The pipeline stands still: the waiting seek goes.
    void settledForSeek();
    void seekFinished();
    // Ends the seek in flight when the pipeline has stopped changing state without a settle message.
    void finishSeekWithoutSettle();
    void settleSeekWaiters();
    // Opens the file again at `position` when playback has stood still there for three seconds while it should play.
    void restartIfStalled(double position);
    // Where playback is or is about to be: the target of a seek still on its way, else the pipeline's.
    double intendedPosition() const;
    void fail(QString why);
    void loopToStart();
    // Playing starts on the next turn, or as soon as the file is open.
    void startPlaying();
    // The pipeline was told to play: until the sound server has surely started the sink's stream, the clock
    // is not read (the position holds, a pause or seek waits).
    void watchStart();
    void checkStart();
    void finishStart();
    // What the pipeline answers for the position; NaN when it answers nothing.
    double pipelinePosition() const;

    // How often a playing player reads its position: four times a second for whoever follows it (`ticked`), else
    // once a second, enough to see it stand still (a focus session's loop plays for half an hour unwatched).
    std::chrono::milliseconds tickInterval() const;
    void connectNotify(const QMetaMethod &signal) override;

    std::unique_ptr<Pipeline> m_pipeline;
    // A child, so what wakes the app while it plays can be told.
    QTimer m_tick{this};
    // Runs while a seek is in flight or the pipeline settles for one.
    QTimer m_seekWatch;
    // Runs while the sound server starts to play.
    QTimer m_startWatch;
    QElapsedTimer m_startedFor;
    Status m_status = Status::unknown;
    float m_defaultRate = 1.0f;
    double m_appliedRate = 1.0;
    bool m_prerolled = false;
    bool m_playing = false;
    bool m_looping = false;
    // What was asked for in this turn is applied to the pipeline on the next.
    bool m_applyQueued = false;
    // The pipeline was last told to play.
    bool m_pipelinePlaying = false;
    // The sound server is starting to play, and the position that holds meanwhile.
    bool m_starting = false;
    double m_heldPosition = std::numeric_limits<double>::quiet_NaN();
    // A pause asked for while it started.
    bool m_pauseAfterStart = false;
    // The sink's buffer at the server was emptied (opened or flushed) since it last started to play.
    bool m_serverBufferEmpty = true;
    // The position at the last tick, the ticks it has stood still while playing, and the restarts since the
    // last seek or play asked for.
    double m_lastTickPosition = std::numeric_limits<double>::quiet_NaN();
    int m_stillTicks = 0;
    int m_stallRestarts = 0;
    // Settle messages posted before the file was last opened again.
    quint64 m_openedAfter = 0;
    // The pipeline is settling (pausing, or ending a change of state) before the waiting seek goes: the settle
    // messages posted before it began.
    std::optional<quint64> m_settlingSince;
    QString m_failure;
    std::optional<Seek> m_seekInFlight;
    std::optional<Seek> m_seekWaiting;
    quint64 m_seeksAsked = 0;
    quint64 m_seeksDone = 0;
    quint64 m_seeksSent = 0;
    struct SeekWaiter
    {
        quint64 ticket;
        std::shared_ptr<Settlement<bool>> done;
    };
    QList<SeekWaiter> m_seekWaiters;
};

class GStreamerAudioPlayerFactory final : public AudioPlayerFactory
{
public:
    std::unique_ptr<AudioPlayer> create(const QUrl &url) override;
};

} // namespace quorvel
