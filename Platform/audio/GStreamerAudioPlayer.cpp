#include "audio/GStreamerAudioPlayer.h"

#include "audio/GStreamerLibraries.h"
#include "support/AsyncSettle.h"
#include "support/Logger.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <qcoro/qcorosignal.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace quorvel {

using namespace std::chrono_literals;

namespace {

// playbin's "flags": audio only, with its own volume element (so mute works on every sink).
constexpr guint playbinAudioFlags = 0x02 | 0x10;

const Logger &playerLog()
{
    static const Logger log(QStringLiteral("AudioPlayer"));
    return log;
}

// The opened libraries: nothing here calls them before initialiseGStreamer succeeded (no pipeline exists before).
const gstreamer::Functions &gst()
{
    return *gstreamer::opened().whole();
}

bool initialiseGStreamer(QString *problem)
{
    static std::once_flag once;
    static bool ready = false;
    static QString reason;
    std::call_once(once, [] {
        if (!gstreamer::opened().whole()) {
            reason = QStringLiteral("GStreamer could not be opened: ") + gstreamer::opened().problem;
            playerLog().warning(u"⚠️", reason);
            return;
        }
        GError *error = nullptr;
        ready = gst().gst_init_check(nullptr, nullptr, &error);
        if (!ready) {
            reason = QStringLiteral("GStreamer could not start: ")
                + (error ? QString::fromUtf8(error->message) : QStringLiteral("unknown reason"));
            gst().g_clear_error(&error);
        }
    });
    if (!ready && problem)
        *problem = reason;
    return ready;
}

GstClockTime toClockTime(double seconds)
{
    return GstClockTime(std::llround(std::max(0.0, seconds) * double(GST_SECOND)));
}

// The element that hands the samples to the sound server: a sink (not a bin) that keeps its last sample and
// has a buffer of its own at the server. Answered with a reference; none when the pipeline has no such sink.
GstElement *findServerSink(GstElement *playbin)
{
    GstIterator *elements = gst().gst_bin_iterate_recurse(GST_BIN_CAST(playbin));
    GstElement *found = nullptr;
    GValue item = G_VALUE_INIT;
    while (!found && gst().gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto *element = static_cast<GstElement *>(gst().g_value_get_object(&item));
        GObjectClass *kind = G_OBJECT_GET_CLASS(element);
        if (!gst().g_type_check_instance_is_a(reinterpret_cast<GTypeInstance *>(element), gst().gst_bin_get_type())
            && GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK)
            && gst().g_object_class_find_property(kind, "enable-last-sample")
            && gst().g_object_class_find_property(kind, "last-sample")
            && gst().g_object_class_find_property(kind, "buffer-time"))
            found = static_cast<GstElement *>(gst().gst_object_ref(element));
        gst().g_value_reset(&item);
    }
    gst().g_value_unset(&item);
    gst().gst_iterator_free(elements);
    return found;
}

// How much sound a sink hands the server at a time. Its own 10 ms woke the sound server's thread about 150 times a
// second for as long as a sound plays (a focus loop plays for half an hour): a tenth of a second wakes it a fifth as
// often, at a quarter of the processor time. Nothing is heard later for it: the server's buffer, which a pause, a
// seek or a change of volume waits on, stays the sink's own.
constexpr gint64 serverSegmentMicroseconds = 100'000;

// Called as an element of the pipeline changes state: a sink that hands samples to a sound server gets the longer
// segment as it first comes up, before it has agreed a format with the server (where its segment is read).
void lengthenServerSegments(GstObject *source)
{
    auto *element = reinterpret_cast<GTypeInstance *>(source);
    if (!source || gst().g_type_check_instance_is_a(element, gst().gst_bin_get_type())
        || !GST_OBJECT_FLAG_IS_SET(source, GST_ELEMENT_FLAG_SINK)
        || !gst().g_object_class_find_property(G_OBJECT_GET_CLASS(source), "latency-time")
        || !gst().g_object_class_find_property(G_OBJECT_GET_CLASS(source), "buffer-time"))
        return;
    gint64 segment = 0;
    gst().g_object_get(source, "latency-time", &segment, nullptr);
    if (segment < serverSegmentMicroseconds)
        gst().g_object_set(source, "latency-time", serverSegmentMicroseconds, nullptr);
}

// The server sink (see findServerSink) with its latest sample kept, which playbin's sinks do not do by themselves;
// answered with a reference.
GstElement *findSampleKeepingSink(GstElement *playbin)
{
    GstElement *sink = findServerSink(playbin);
    if (sink)
        gst().g_object_set(sink, "enable-last-sample", TRUE, nullptr);
    return sink;
}

struct SampleEnd
{
    GstClockTime runningTime = 0;
    // In the file's time; none when the segment cannot tell it.
    std::optional<GstClockTime> streamTime;
};

// Where the latest sample the sink has been handed ends, read without its clock.
std::optional<SampleEnd> lastSampleEnd(GstElement *sink)
{
    GstSample *sample = nullptr;
    gst().g_object_get(sink, "last-sample", &sample, nullptr);
    if (!sample)
        return std::nullopt;
    std::optional<SampleEnd> found;
    GstBuffer *buffer = gst().gst_sample_get_buffer(sample);
    const GstSegment *segment = gst().gst_sample_get_segment(sample);
    if (buffer && segment && GST_BUFFER_PTS_IS_VALID(buffer)) {
        GstClockTime end = GST_BUFFER_PTS(buffer);
        if (GST_BUFFER_DURATION_IS_VALID(buffer))
            end += GST_BUFFER_DURATION(buffer);
        const GstClockTime running = gst().gst_segment_to_running_time(segment, GST_FORMAT_TIME, end);
        if (GST_CLOCK_TIME_IS_VALID(running)) {
            found = SampleEnd{running, std::nullopt};
            const GstClockTime stream = gst().gst_segment_to_stream_time(segment, GST_FORMAT_TIME, end);
            if (GST_CLOCK_TIME_IS_VALID(stream))
                found->streamTime = stream;
        }
    }
    gst().gst_sample_unref(sample);
    return found;
}

// The running time of the latest sample the sink has been handed, read without its clock.
std::optional<GstClockTime> lastSampleRunningTime(GstElement *sink)
{
    const std::optional<SampleEnd> end = lastSampleEnd(sink);
    return end ? std::optional<GstClockTime>(end->runningTime) : std::nullopt;
}

} // namespace

struct GStreamerAudioPlayer::Pipeline
{
    GstElement *playbin = nullptr;
    GstBus *bus = nullptr;
    // Settle messages posted so far, counted as they are posted (the bin gives them sequence numbers of
    // their own, not the seek's).
    std::atomic<quint64> settles{0};
    // The sink whose stream at the sound server is starting, while it starts (a reference).
    GstElement *startingSink = nullptr;
    // The running time from which the samples handed to the sink count towards its start.
    std::optional<GstClockTime> startFrom;
    // How far past that the sink must have been handed samples before its stream has surely started.
    GstClockTime startNeeded = 0;

    void releaseStartingSink()
    {
        if (startingSink)
            gst().gst_object_unref(startingSink);
        startingSink = nullptr;
        startFrom.reset();
    }
};

std::optional<QString> GStreamerAudioPlayer::unavailableReason()
{
    QString problem;
    if (!initialiseGStreamer(&problem))
        return problem;
    for (const char *name : {"playbin", "scaletempo"}) {
        GstElementFactory *factory = gst().gst_element_factory_find(name);
        if (!factory)
            return QStringLiteral("the GStreamer element %1 is not installed").arg(QString::fromLatin1(name));
        gst().gst_object_unref(factory);
    }
    return std::nullopt;
}

void GStreamerAudioPlayer::startAhead()
{
    // The global pool is waited for as the application ends, so the start never outlives it.
    QThreadPool::globalInstance()->start([] { initialiseGStreamer(nullptr); });
}

GStreamerAudioPlayer::GStreamerAudioPlayer(const QUrl &url, QObject *parent)
    : AudioPlayer(parent)
    , m_pipeline(std::make_unique<Pipeline>())
{
    connect(&m_tick, &QTimer::timeout, this, [this] {
        const double position = currentTime();
        restartIfStalled(position);
        Q_EMIT ticked(position);
    });
    m_seekWatch.setInterval(250);
    connect(&m_seekWatch, &QTimer::timeout, this, &GStreamerAudioPlayer::finishSeekWithoutSettle);
    m_startWatch.setInterval(10);
    connect(&m_startWatch, &QTimer::timeout, this, &GStreamerAudioPlayer::checkStart);

    if (!initialiseGStreamer(&m_failure)) {
        m_status = Status::failed;
        return;
    }
    m_pipeline->playbin = gst().gst_element_factory_make("playbin", nullptr);
    GstElement *tempo = gst().gst_element_factory_make("scaletempo", nullptr);
    if (!m_pipeline->playbin || !tempo) {
        if (tempo)
            gst().gst_object_unref(tempo);
        playerLog().error(u"❌", u"GStreamer's playbin or scaletempo is missing");
        m_failure = QStringLiteral("GStreamer's playbin or scaletempo is missing");
        m_status = Status::failed;
        return;
    }
    gst().g_object_set(m_pipeline->playbin, "uri", url.toEncoded().constData(), "flags", playbinAudioFlags,
                       "audio-filter", tempo, nullptr);

    // Messages come from streaming threads; each is handed to this object's thread and dropped with it.
    m_pipeline->bus = gst().gst_element_get_bus(m_pipeline->playbin);
    gst().gst_bus_set_sync_handler(
        m_pipeline->bus,
        [](GstBus *, GstMessage *message, gpointer data) -> GstBusSyncReply {
            switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_STATE_CHANGED:
                // Posted on the thread that changed the state, before the element goes on.
                lengthenServerSegments(GST_MESSAGE_SRC(message));
                return GST_BUS_DROP;
            case GST_MESSAGE_ERROR:
            case GST_MESSAGE_EOS:
            case GST_MESSAGE_ASYNC_DONE:
            case GST_MESSAGE_SEGMENT_DONE:
                break;
            default:
                return GST_BUS_DROP;
            }
            auto *player = static_cast<GStreamerAudioPlayer *>(data);
            const quint64 settle = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE ? ++player->m_pipeline->settles : 0;
            std::shared_ptr<GstMessage> kept(gst().gst_message_ref(message), gst().gst_message_unref);
            QMetaObject::invokeMethod(
                player, [player, kept, settle] { player->handleBusMessage(kept.get(), settle); }, Qt::QueuedConnection);
            return GST_BUS_DROP;
        },
        this, nullptr);

    if (gst().gst_element_set_state(m_pipeline->playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        fail(QStringLiteral("the file could not be opened"));
}

GStreamerAudioPlayer::~GStreamerAudioPlayer()
{
    m_tick.stop();
    m_seekWatch.stop();
    m_startWatch.stop();
    m_pipeline->releaseStartingSink();
    // Stopping joins the streaming threads, so no handler call is in flight once it is removed; messages
    // already queued to this object die with it.
    if (m_pipeline->playbin)
        gst().gst_element_set_state(m_pipeline->playbin, GST_STATE_NULL);
    if (m_pipeline->bus) {
        gst().gst_bus_set_sync_handler(m_pipeline->bus, nullptr, nullptr, nullptr);
        gst().gst_object_unref(m_pipeline->bus);
    }
    if (m_pipeline->playbin)
        gst().gst_object_unref(m_pipeline->playbin);
}

void GStreamerAudioPlayer::handleBusMessage(void *raw, quint64 settle)
{
    auto *message = static_cast<GstMessage *>(raw);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        if (!m_prerolled) {
            // A settling from before the file was opened again says nothing about the new opening.
            if (settle <= m_openedAfter)
                return;
            m_prerolled = true;
            if (GstElement *sink = findSampleKeepingSink(m_pipeline->playbin))
                gst().gst_object_unref(sink);
            if (m_status == Status::unknown) {
                m_status = Status::readyToPlay;
                Q_EMIT statusChanged(m_status);
            }
            // A speed asked for while the file was opening has had no seek to carry it yet; playing waited
            // for it, so the first sample already plays at that speed.
            // A loop needs its first seek to be a segment seek, so its end posts segment-done instead of EOS.
            if (!m_seekWaiting && !m_seekInFlight && (m_appliedRate != 1.0 || m_looping))
                m_seekWaiting = Seek{intendedPosition(), m_appliedRate, m_seeksAsked, 0};
            const bool seeking = m_seekWaiting.has_value();
            sendNextSeek();
            if (seeking)
                return;
            if (m_playing)
                setPipelineState(GST_STATE_PLAYING);
        } else if (m_settlingSince) {
            // The pipeline stands paused: the waiting seek can go.
            if (settle <= *m_settlingSince)
                return;
            settledForSeek();
            return;
        } else if (m_seekInFlight) {
            // Only a settling posted after the seek was sent finishes it; an earlier one (a pause) may
            // still be on its way to this thread.
            if (settle <= m_seekInFlight->settlesBefore)
                return;
            seekFinished();
            return;
        }
        Q_EMIT ticked(currentTime());
        Q_EMIT settled();
        return;
    case GST_MESSAGE_SEGMENT_DONE:
        loopToStart();
        return;
    case GST_MESSAGE_EOS:
        m_playing = false;
        m_tick.stop();
        // The sink has played out everything it was handed: its stream has long started.
        if (m_starting)
            finishStart();
        Q_EMIT reachedEnd();
        return;
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gst().gst_message_parse_error(message, &error, nullptr);
        // The message text can carry the address, whose query holds a signed token: log only its kind.
        const QString kind = QStringLiteral("%1 %2")
                                 .arg(error ? QString::fromUtf8(gst().g_quark_to_string(error->domain)) : QString())
                                 .arg(error ? error->code : 0);
        playerLog().error(u"❌", QStringLiteral("Playback failed (%1)").arg(kind));
        gst().g_clear_error(&error);
        fail(QStringLiteral("playback failed (%1)").arg(kind));
        return;
    }
    default:
        return;
    }
}

void GStreamerAudioPlayer::fail(QString why)
{
    if (m_failure.isEmpty())
        m_failure = std::move(why);
    m_playing = false;
    m_tick.stop();
    if (m_status != Status::failed) {
        m_status = Status::failed;
        Q_EMIT statusChanged(m_status);
    }
    m_seekWatch.stop();
    m_startWatch.stop();
    m_starting = false;
    m_pauseAfterStart = false;
    m_pipeline->releaseStartingSink();
    m_settlingSince.reset();
    m_seekInFlight.reset();
    m_seekWaiting.reset();
    m_seeksDone = m_seeksAsked;
    settleSeekWaiters();
    Q_EMIT settled();
}

void GStreamerAudioPlayer::requestSeek(double seconds, double rate)
{
    m_appliedRate = rate;
    m_seekWaiting = Seek{seconds, rate, m_seeksAsked, 0};
    applyOnNextTurn();
}

void GStreamerAudioPlayer::applyOnNextTurn()
{
    // Seeks, speeds and play asked for in one turn reach the pipeline together on the next: a speed rides
    // along with the seek instead of needing a second flushing one, and playing waits for the seek.
    if (!m_prerolled || m_applyQueued)
        return;
    m_applyQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_applyQueued = false;
            // A seek on its way, the pipeline settling before one, the sound server starting to play or the file
            // opening again goes on by itself when it ends.
            if (m_status == Status::failed || !m_prerolled || m_seekInFlight || m_settlingSince || m_starting)
                return;
            if (m_seekWaiting)
                sendNextSeek();
            else if (m_playing && !m_pipelinePlaying)
                setPipelineState(GST_STATE_PLAYING);
        },
        Qt::QueuedConnection);
}

int GStreamerAudioPlayer::setPipelineState(int state)
{
    const bool starting = state == GST_STATE_PLAYING && !m_pipelinePlaying;
    // Read while paused, where the position does not come from the clock.
    if (starting)
        m_heldPosition = pipelinePosition();
    if (state < GST_STATE_PAUSED)
        m_serverBufferEmpty = true;
    m_pipelinePlaying = state == GST_STATE_PLAYING;
    const int result = gst().gst_element_set_state(m_pipeline->playbin, GstState(state));
    if (starting && result != GST_STATE_CHANGE_FAILURE)
        watchStart();
    return result;
}

void GStreamerAudioPlayer::watchStart()
{
    // The sound server's stream time is interpolated; read in the moment after the stream is uncorked and
    // before the server has reported on it, it can come out years ahead. The sink's clock never goes back,
    // so from then on the pipeline's clock, and playback with it, stands still until the file is opened
    // again. Until the sink has been handed more than the server holds before it starts (its whole buffer
    // when that was emptied, else a little), nothing here reads that clock: the position holds where playing
    // began, and a pause or seek waits.
    GstElement *sink = findSampleKeepingSink(m_pipeline->playbin);
    if (!sink)
        return;
    m_pipeline->releaseStartingSink();
    // Its latest sample tells how far the sink has been handed samples.
    m_pipeline->startingSink = sink;
    gint64 bufferMicroseconds = 0;
    gst().g_object_get(sink, "buffer-time", &bufferMicroseconds, nullptr);
    constexpr GstClockTime margin = 60 * GST_MSECOND;
    m_pipeline->startNeeded = (m_serverBufferEmpty ? GstClockTime(std::max<gint64>(0, bufferMicroseconds)) * GST_USECOND : 0)
                              + margin;
    // An emptied buffer was emptied where the running time starts again from nought.
    m_pipeline->startFrom = m_serverBufferEmpty ? std::optional<GstClockTime>(0) : lastSampleRunningTime(sink);
    m_starting = true;
    m_startedFor.start();
    m_startWatch.start();
}

void GStreamerAudioPlayer::checkStart()
{
    // A stream handed nothing for this long has not started at the server either (a starved or ending one).
    constexpr qint64 ceilingMs = 1000;
    if (!m_starting) {
        m_startWatch.stop();
        return;
    }
    const std::optional<GstClockTime> handed = lastSampleRunningTime(m_pipeline->startingSink);
    if (handed && !m_pipeline->startFrom)
        m_pipeline->startFrom = handed;
    const bool started = handed && *handed >= *m_pipeline->startFrom + m_pipeline->startNeeded;
    if (started || m_startedFor.elapsed() >= ceilingMs)
        finishStart();
}

void GStreamerAudioPlayer::finishStart()
{
    m_startWatch.stop();
    m_starting = false;
    m_serverBufferEmpty = false;
    m_pipeline->releaseStartingSink();
    if (std::exchange(m_pauseAfterStart, false) && !m_playing)
        setPipelineState(GST_STATE_PAUSED);
    if (m_seekWaiting)
        sendNextSeek();
    else if (m_playing)
        Q_EMIT ticked(currentTime());
}

void GStreamerAudioPlayer::sendNextSeek()
{
    // Pausing while the sound server starts to play reads its clock: the seek goes once it has started.
    if (!m_seekWaiting || m_settlingSince || m_starting)
        return;
    // A flushing seek into a playing pipeline, or one still changing state, can leave it standing still on
    // the sound server's clock: every seek goes to a pipeline that stands paused, and playing resumes after
    // the last one.
    const quint64 settlesBefore = m_pipeline->settles.load();
    if (m_pipelinePlaying)
        setPipelineState(GST_STATE_PAUSED);
    if (gst().gst_element_get_state(m_pipeline->playbin, nullptr, nullptr, 0) == GST_STATE_CHANGE_ASYNC) {
        m_settlingSince = settlesBefore;
        m_seekWatch.start();
        return;
    }
    Seek next = *std::exchange(m_seekWaiting, std::nullopt);
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE
                                    | (m_looping ? GST_SEEK_FLAG_SEGMENT : GST_SEEK_FLAG_NONE));
    GstEvent *event = gst().gst_event_new_seek(next.rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                                               toClockTime(next.seconds), GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    next.settlesBefore = m_pipeline->settles.load();
    next.number = ++m_seeksSent;
    m_seekInFlight = next;
    m_serverBufferEmpty = true;
    m_seekWatch.start();
    if (!gst().gst_element_send_event(m_pipeline->playbin, event)) {
        // Nothing will settle for a refused seek; its waiters go on at once.
        QMetaObject::invokeMethod(
            this,
            [this, number = next.number] {
                if (m_seekInFlight && m_seekInFlight->number == number)
                    seekFinished();
            },
            Qt::QueuedConnection);
    }
}

void GStreamerAudioPlayer::settledForSeek()
{
    m_seekWatch.stop();
    m_settlingSince.reset();
    sendNextSeek();
}

void GStreamerAudioPlayer::finishSeekWithoutSettle()
{
    if (m_settlingSince) {
        if (gst().gst_element_get_state(m_pipeline->playbin, nullptr, nullptr, 0) == GST_STATE_CHANGE_SUCCESS)
            settledForSeek();
        return;
    }
    if (!m_seekInFlight) {
        m_seekWatch.stop();
        return;
    }
    // A seek that reaches the sinks while the pipeline is busy changing state gets no settle message of its
    // own: once the pipeline stands still with none posted since, the seek is over, else the position
    // would stay at its target for good. The state is read first: a settle posted after it is on its way.
    if (gst().gst_element_get_state(m_pipeline->playbin, nullptr, nullptr, 0) != GST_STATE_CHANGE_SUCCESS
        || m_pipeline->settles.load() != m_seekInFlight->settlesBefore)
        return;
    playerLog().warning(u"⚠️", u"A seek ended without the pipeline settling");
    seekFinished();
}

void GStreamerAudioPlayer::seekFinished()
{
    m_seekWatch.stop();
    const Seek finished = *std::exchange(m_seekInFlight, std::nullopt);
    m_seeksDone = std::max(m_seeksDone, finished.ticket);
    settleSeekWaiters();
    if (m_seekWaiting) {
        sendNextSeek();
    } else {
        // Playing starts only from where the last seek went, at its speed.
        if (m_playing)
            setPipelineState(GST_STATE_PLAYING);
        Q_EMIT ticked(currentTime());
    }
    Q_EMIT settled();
}

std::chrono::milliseconds GStreamerAudioPlayer::tickInterval() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&AudioPlayer::ticked)) ? 250ms : 1000ms;
}

void GStreamerAudioPlayer::connectNotify(const QMetaMethod &signal)
{
    AudioPlayer::connectNotify(signal);
    // Followed from now on while it plays.
    if (signal == QMetaMethod::fromSignal(&AudioPlayer::ticked) && m_tick.isActive() && m_tick.intervalAsDuration() != tickInterval())
        m_tick.start(tickInterval());
}

void GStreamerAudioPlayer::restartIfStalled(double position)
{
    // A last resort: should the sound server's clock stand still for good anyway (read too early by something
    // outside this player), a seek does not move it again. A position that stood still for three seconds of
    // playing (longer than a sink waits for its first block) opens the file again (the sink's clock starts
    // afresh) and goes on from where it stands, a few times per seek or play (never for ever: a slow server
    // stalls too).
    const int stillTicks = int(std::chrono::milliseconds(3s) / tickInterval());
    constexpr int restartsAllowed = 3;
    const bool moving = !std::isfinite(position) || !std::isfinite(m_lastTickPosition)
                        || std::abs(position - m_lastTickPosition) > 0.001;
    m_lastTickPosition = position;
    if (moving || !m_playing || !m_pipelinePlaying || m_seekInFlight || m_seekWaiting || m_settlingSince || m_starting
        || gst().gst_element_get_state(m_pipeline->playbin, nullptr, nullptr, 0) != GST_STATE_CHANGE_SUCCESS) {
        m_stillTicks = 0;
        return;
    }
    if (++m_stillTicks < stillTicks || m_stallRestarts >= restartsAllowed)
        return;
    m_stillTicks = 0;
    ++m_stallRestarts;
    playerLog().warning(u"⚠️", u"Playback stood still; the file opens again where it stood");
    // Opened again, the pipeline settles as at the start: the seek waiting goes first, then playing resumes.
    setPipelineState(GST_STATE_READY);
    m_prerolled = false;
    m_openedAfter = m_pipeline->settles.load();
    m_seekWaiting = Seek{position, m_appliedRate, m_seeksDone, 0};
    if (setPipelineState(GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        fail(QStringLiteral("the file could not be opened again"));
}

double GStreamerAudioPlayer::intendedPosition() const
{
    if (m_seekWaiting)
        return m_seekWaiting->seconds;
    if (m_seekInFlight)
        return m_seekInFlight->seconds;
    const double position = currentTime();
    return std::isfinite(position) ? position : 0.0;
}

void GStreamerAudioPlayer::setDefaultRate(float rate)
{
    m_defaultRate = rate;
}

void GStreamerAudioPlayer::setRate(float rate)
{
    if (!m_pipeline->playbin || m_status == Status::failed)
        return;
    if (rate <= 0) {
        pause();
        return;
    }
    if (m_prerolled || m_seekWaiting)
        requestSeek(intendedPosition(), rate);
    else
        m_appliedRate = rate;
    if (!m_playing)
        startPlaying();
}

void GStreamerAudioPlayer::play()
{
    if (!m_pipeline->playbin || m_status == Status::failed)
        return;
    if (m_seekWaiting) {
        // The waiting seek takes the speed along.
        m_seekWaiting->rate = m_defaultRate;
        m_appliedRate = m_defaultRate;
    } else if (m_prerolled && m_appliedRate != double(m_defaultRate)) {
        requestSeek(intendedPosition(), m_defaultRate);
    } else if (!m_prerolled) {
        m_appliedRate = m_defaultRate;
    }
    startPlaying();
}

void GStreamerAudioPlayer::startPlaying()
{
    m_playing = true;
    m_pauseAfterStart = false;
    m_stallRestarts = 0;
    m_tick.start(tickInterval());
    // Before the file is open the pipeline stays paused (its opening plays); a seek on its way or still to go
    // starts playing when the last one ends.
    applyOnNextTurn();
}

void GStreamerAudioPlayer::pause()
{
    m_playing = false;
    m_tick.stop();
    if (!m_pipeline->playbin || m_status == Status::failed)
        return;
    // Pausing reads the clock, which must wait until the sound server has started to play.
    if (m_starting)
        m_pauseAfterStart = true;
    else
        setPipelineState(GST_STATE_PAUSED);
}

void GStreamerAudioPlayer::setVolume(float volume)
{
    if (m_pipeline->playbin)
        gst().g_object_set(m_pipeline->playbin, "volume", double(std::clamp(volume, 0.0f, 1.0f)), nullptr);
}

void GStreamerAudioPlayer::setLooping(bool looping)
{
    m_looping = looping;
    // Already open: the next segment seek starts the loop from where playback stands.
    if (looping && m_prerolled && !m_seekWaiting && !m_seekInFlight)
        requestSeek(intendedPosition(), m_appliedRate);
}

void GStreamerAudioPlayer::loopToStart()
{
    if (!m_looping || !m_pipeline->playbin) {
        // A loop that was switched off ends as a plain file does.
        m_playing = false;
        m_tick.stop();
        Q_EMIT reachedEnd();
        return;
    }
    // Without a flush the data before the seek point plays out, so the start follows the end seamlessly.
    GstEvent *event = gst().gst_event_new_seek(m_appliedRate, GST_FORMAT_TIME,
                                               GstSeekFlags(GST_SEEK_FLAG_SEGMENT | GST_SEEK_FLAG_ACCURATE),
                                               GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_END, 0);
    if (!gst().gst_element_send_event(m_pipeline->playbin, event))
        playerLog().warning(u"⚠️", u"The loop could not seek back to its start");
}

void GStreamerAudioPlayer::setMuted(bool muted)
{
    if (m_pipeline->playbin)
        gst().g_object_set(m_pipeline->playbin, "mute", gboolean(muted), nullptr);
}

double GStreamerAudioPlayer::currentTime() const
{
    // While a seek is on its way or still to go the pipeline answers where it was, or nothing.
    if (m_seekWaiting)
        return m_seekWaiting->seconds;
    if (m_seekInFlight)
        return m_seekInFlight->seconds;
    if (m_starting)
        return m_heldPosition;
    return pipelinePosition();
}

std::optional<GStreamerAudioPlayer::HandedSound> GStreamerAudioPlayer::handedSound() const
{
    GstElement *sink = m_pipeline->playbin ? findServerSink(m_pipeline->playbin) : nullptr;
    if (!sink)
        return std::nullopt;
    const std::optional<SampleEnd> end = lastSampleEnd(sink);
    gst().gst_object_unref(sink);
    if (!end || !end->streamTime)
        return std::nullopt;
    return HandedSound{double(end->runningTime) / double(GST_SECOND), double(*end->streamTime) / double(GST_SECOND)};
}

double GStreamerAudioPlayer::pipelinePosition() const
{
    gint64 position = 0;
    if (!m_pipeline->playbin || !gst().gst_element_query_position(m_pipeline->playbin, GST_FORMAT_TIME, &position)
        || position < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return double(position) / double(GST_SECOND);
}

QCoro::Task<> GStreamerAudioPlayer::seek(double seconds)
{
    if (!m_pipeline->playbin || m_status == Status::failed)
        co_return;
    QPointer<GStreamerAudioPlayer> self(this);
    const quint64 ticket = ++m_seeksAsked;
    m_stallRestarts = 0;
    // Its own settlement: a signal emitted twice before a queued resume arrives would resume it twice.
    auto done = std::make_shared<Settlement<bool>>();
    m_seekWaiters.append({ticket, done});
    requestSeek(seconds, m_appliedRate);
    settleSeekWaiters();
    co_await Settlement<bool>::result(done);
}

void GStreamerAudioPlayer::settleSeekWaiters()
{
    const auto finished = [this](const SeekWaiter &waiter) { return waiter.ticket <= m_seeksDone; };
    const QList<SeekWaiter> waiters = m_seekWaiters;
    m_seekWaiters.removeIf(finished);
    for (const SeekWaiter &waiter : waiters) {
        if (finished(waiter))
            waiter.done->succeed(true);
    }
}

QCoro::Task<std::optional<double>> GStreamerAudioPlayer::loadDuration()
{
    QPointer<GStreamerAudioPlayer> self(this);
    while (self && !m_prerolled && m_status != Status::failed)
        co_await qCoro(this, &GStreamerAudioPlayer::settled);
    if (!self || m_status == Status::failed)
        co_return std::nullopt;
    gint64 duration = 0;
    if (!gst().gst_element_query_duration(m_pipeline->playbin, GST_FORMAT_TIME, &duration) || duration < 0)
        co_return std::nullopt;
    co_return double(duration) / double(GST_SECOND);
}

std::unique_ptr<AudioPlayer> GStreamerAudioPlayerFactory::create(const QUrl &url)
{
    return std::make_unique<GStreamerAudioPlayer>(url);
}

} // namespace quorvel
