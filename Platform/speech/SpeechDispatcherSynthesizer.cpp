#include "speech/SpeechDispatcherSynthesizer.h"

#include "speech/SpeechdLibrary.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaObject>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(speechDispatcherLog, "quorvel.speech")

} // namespace

// The worker's side: its queue, the connection it alone touches, and the listener libspeechd's thread reports to.
// Shared with the worker thread, which keeps it alive for as long as it runs.
struct SpeechDispatcherWorker : std::enable_shared_from_this<SpeechDispatcherWorker>
{
    using Answer = SpeechDispatcherSynthesizer::Answer;
    using Job = SpeechDispatcherSynthesizer::Job;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable endedWake;
    // Under `mutex`.
    std::deque<Job> jobs;
    bool started = false;
    bool ending = false;
    bool ended = false;
    // The synthesizer while it lives (under `mutex`): answers are posted to its thread.
    SpeechDispatcherSynthesizer *owner = nullptr;

    std::mutex listenerMutex;
    std::function<void(const SpeechEvent &)> listener;

    // The worker thread's alone.
    const speechd::Functions *lib = nullptr;
    SPDConnection *spd = nullptr;

    void run();
    void close();
    void deliver(const SpeechEvent &event);
};

namespace {

// libspeechd's reports carry the dispatcher's message number and no context: each number sent is routed to its
// worker and the synthesizer's own number here. Never freed, as libspeechd's thread may report while the process
// ends.
struct SpeechDispatcherRoutes
{
    struct Route
    {
        std::weak_ptr<SpeechDispatcherWorker> worker;
        std::uint64_t message = 0;
    };

    std::mutex mutex;
    std::unordered_map<std::size_t, Route> routes;
    // Reports that came before spd_say handed the worker the message's number.
    std::unordered_map<std::size_t, std::vector<SpeechEvent>> early;
};

SpeechDispatcherRoutes &speechDispatcherRoutes()
{
    static auto *routes = new SpeechDispatcherRoutes;
    return *routes;
}

bool speechDispatcherLastReport(const SpeechEvent &event)
{
    return event.kind == SpeechEvent::Kind::ended || event.kind == SpeechEvent::Kind::cancelled;
}

// Under the routes' lock, so reports of one message keep their order and a route ends with its last report.
void speechDispatcherRoute(std::size_t number, SpeechEvent event)
{
    SpeechDispatcherRoutes &routes = speechDispatcherRoutes();
    std::lock_guard lock(routes.mutex);
    const auto found = routes.routes.find(number);
    if (found == routes.routes.end()) {
        // A number no worker took is dropped once too many wait.
        if (routes.early.size() > 64)
            routes.early.clear();
        routes.early[number].push_back(std::move(event));
        return;
    }
    event.message = found->second.message;
    const std::shared_ptr<SpeechDispatcherWorker> worker = found->second.worker.lock();
    if (speechDispatcherLastReport(event))
        routes.routes.erase(found);
    if (worker)
        worker->deliver(event);
}

void speechDispatcherTake(std::size_t number, const std::shared_ptr<SpeechDispatcherWorker> &worker, std::uint64_t message)
{
    SpeechDispatcherRoutes &routes = speechDispatcherRoutes();
    std::lock_guard lock(routes.mutex);
    std::vector<SpeechEvent> early;
    if (auto waiting = routes.early.extract(number))
        early = std::move(waiting.mapped());
    bool last = false;
    for (SpeechEvent &event : early) {
        event.message = message;
        worker->deliver(event);
        last = last || speechDispatcherLastReport(event);
    }
    if (!last)
        routes.routes[number] = SpeechDispatcherRoutes::Route{worker, message};
}

void speechDispatcherForget(const SpeechDispatcherWorker *worker)
{
    SpeechDispatcherRoutes &routes = speechDispatcherRoutes();
    std::lock_guard lock(routes.mutex);
    std::erase_if(routes.routes, [worker](const auto &route) {
        const auto owner = route.second.worker.lock();
        return !owner || owner.get() == worker;
    });
}

void speechDispatcherOnState(size_t message, size_t, SPDNotificationType state)
{
    SpeechEvent event;
    switch (state) {
    case SPD_EVENT_BEGIN: event.kind = SpeechEvent::Kind::begun; break;
    case SPD_EVENT_END: event.kind = SpeechEvent::Kind::ended; break;
    case SPD_EVENT_CANCEL: event.kind = SpeechEvent::Kind::cancelled; break;
    default: return;
    }
    speechDispatcherRoute(message, event);
}

void speechDispatcherOnMark(size_t message, size_t, SPDNotificationType, char *mark)
{
    speechDispatcherRoute(message, SpeechEvent{SpeechEvent::Kind::mark, 0, QString::fromUtf8(mark ? mark : "")});
}

} // namespace

void SpeechDispatcherWorker::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return !jobs.empty() || ending; });
            if (jobs.empty())
                break;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        Answer answer = job(*this);
        std::lock_guard lock(mutex);
        if (owner) {
            SpeechDispatcherSynthesizer *synthesizer = owner;
            // Queued: a synthesizer destroyed before it runs drops it.
            QMetaObject::invokeMethod(
                synthesizer, [synthesizer, answer = std::move(answer)] { synthesizer->finished(answer); },
                Qt::QueuedConnection);
        }
    }
    close();
    std::lock_guard lock(mutex);
    ended = true;
    endedWake.notify_all();
}

void SpeechDispatcherWorker::close()
{
    if (!spd)
        return;
    lib->spd_cancel(spd);
    lib->spd_close(spd);
    spd = nullptr;
    speechDispatcherForget(this);
}

void SpeechDispatcherWorker::deliver(const SpeechEvent &event)
{
    // Under the lock, so clearing the listener waits for a report in flight.
    std::lock_guard lock(listenerMutex);
    if (listener)
        listener(event);
}

std::shared_ptr<SpeechDispatcherSynthesizer> SpeechDispatcherSynthesizer::shared()
{
    // Destroyed at the end of the process, when its connection is cancelled and closed within the bound.
    static const std::shared_ptr<SpeechDispatcherSynthesizer> one
        = std::make_shared<SpeechDispatcherSynthesizer>(Setup{.clock = &Clock::system()});
    return one;
}

SpeechDispatcherSynthesizer::SpeechDispatcherSynthesizer(Setup setup, QObject *parent)
    : SpeechSynthesizer(parent)
    , m_setup(setup)
    , m_worker(std::make_shared<SpeechDispatcherWorker>())
{
    if (!m_setup.clock)
        m_setup.clock = &Clock::system();
    m_worker->owner = this;
}

SpeechDispatcherSynthesizer::~SpeechDispatcherSynthesizer()
{
    setListener({});
    const std::shared_ptr<SpeechDispatcherWorker> worker = m_worker;
    std::unique_lock lock(worker->mutex);
    worker->owner = nullptr;
    // What was queued is dropped: the worker cancels and closes whatever it opened, then ends.
    worker->jobs.clear();
    worker->ending = true;
    worker->wake.notify_all();
    if (!worker->started || m_opening != Opening::open)
        return;
    // An open connection is cancelled and closed before the process ends, unless the service holds the worker.
    worker->endedWake.wait_for(lock, m_setup.closeBound, [&worker] { return worker->ended; });
}

SynthesizerAvailability SpeechDispatcherSynthesizer::availability() const
{
    switch (m_opening) {
    case Opening::unasked: return SynthesizerAvailability::unasked;
    case Opening::failed: return SynthesizerAvailability::unavailable;
    case Opening::opening:
    case Opening::open: break;
    }
    if (m_stalled)
        return SynthesizerAvailability::notAnswering;
    if (m_opening == Opening::opening || m_listing)
        return SynthesizerAvailability::checking;
    return SynthesizerAvailability::ready;
}

void SpeechDispatcherSynthesizer::ask()
{
    if (m_opening == Opening::unasked || m_opening == Opening::failed) {
        m_opening = Opening::opening;
        send([](SpeechDispatcherWorker &worker) -> SpeechDispatcherWorker::Answer {
            const OpenedFunctions<speechd::Functions> &library = speechd::opened();
            if (!library.whole()) {
                qCWarning(speechDispatcherLog) << "speech-dispatcher unavailable: libspeechd can't be used:"
                                               << library.problem;
                return [](SpeechDispatcherSynthesizer &synthesizer) { synthesizer.opened(false); };
            }
            worker.lib = library.whole();
            char *error = nullptr;
            // Waits as long as the service takes (it may be started first): only this thread waits.
            SPDConnection *spd
                = worker.lib->spd_open2("quorvel", "read-aloud", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
            if (!spd) {
                qCWarning(speechDispatcherLog) << "speech-dispatcher unavailable:" << (error ? error : "no reason given");
                std::free(error);
                return [](SpeechDispatcherSynthesizer &synthesizer) { synthesizer.opened(false); };
            }
            spd->callback_begin = speechDispatcherOnState;
            spd->callback_end = speechDispatcherOnState;
            spd->callback_cancel = speechDispatcherOnState;
            spd->callback_im = speechDispatcherOnMark;
            worker.lib->spd_set_notification_on(spd, SPD_BEGIN);
            worker.lib->spd_set_notification_on(spd, SPD_END);
            worker.lib->spd_set_notification_on(spd, SPD_CANCEL);
            worker.lib->spd_set_notification_on(spd, SPD_INDEX_MARKS);
            worker.lib->spd_set_data_mode(spd, SPD_DATA_SSML);
            worker.spd = spd;
            return [](SpeechDispatcherSynthesizer &synthesizer) { synthesizer.opened(true); };
        });
        Q_EMIT changed();
        return;
    }
}

void SpeechDispatcherSynthesizer::opened(bool open)
{
    m_opening = open ? Opening::open : Opening::failed;
    if (open)
        listVoices();
}

void SpeechDispatcherSynthesizer::listVoices()
{
    m_listing = true;
    send([](SpeechDispatcherWorker &worker) -> SpeechDispatcherWorker::Answer {
        // The output module's voices, read once: listing espeak-ng's 13,000 takes about a second and a half.
        SPDVoice **list = worker.spd ? worker.lib->spd_list_synthesis_voices(worker.spd) : nullptr;
        if (!list) {
            // libspeechd opens a connection the service dropped at once; only its first question tells.
            worker.close();
            return [](SpeechDispatcherSynthesizer &synthesizer) { synthesizer.listed(std::nullopt); };
        }
        QList<SynthesisVoice> voices;
        for (SPDVoice **voice = list; *voice; ++voice) {
            voices.append(SynthesisVoice{QString::fromUtf8((*voice)->name), QString::fromUtf8((*voice)->language),
                                         QString::fromUtf8((*voice)->variant)});
        }
        worker.lib->free_spd_voices(list);
        return [voices = std::move(voices)](SpeechDispatcherSynthesizer &synthesizer) { synthesizer.listed(voices); };
    });
}

void SpeechDispatcherSynthesizer::listed(std::optional<QList<SynthesisVoice>> voices)
{
    m_listing = false;
    if (!voices) {
        // The connection was closed with it: the next ask opens another.
        qCWarning(speechDispatcherLog) << "speech-dispatcher unavailable: it did not list its voices";
        m_opening = Opening::failed;
        return;
    }
    m_voices = std::move(voices);
    m_voicesChanged = true;
}

std::optional<std::uint64_t> SpeechDispatcherSynthesizer::speak(const QString &ssml, const QString &voice, int rate)
{
    if (m_opening != Opening::open || m_stalled)
        return std::nullopt;
    const std::uint64_t message = m_nextMessage++;
    send([message, ssml = ssml.toUtf8(), voice = voice.toUtf8(), rate](SpeechDispatcherWorker &worker)
             -> SpeechDispatcherWorker::Answer {
        if (!worker.spd) {
            worker.deliver(SpeechEvent{SpeechEvent::Kind::refused, message, {}});
            return {};
        }
        const speechd::Functions &lib = *worker.lib;
        if (voice.isEmpty())
            lib.spd_set_voice_type(worker.spd, SPD_MALE1);
        else
            lib.spd_set_synthesis_voice(worker.spd, voice.constData());
        lib.spd_set_voice_rate(worker.spd, rate);
        // MESSAGE queues behind the earlier units; TEXT would cancel them.
        const int number = lib.spd_say(worker.spd, SPD_MESSAGE, ssml.constData());
        if (number < 0)
            worker.deliver(SpeechEvent{SpeechEvent::Kind::refused, message, {}});
        else
            speechDispatcherTake(static_cast<std::size_t>(number), worker.shared_from_this(), message);
        return {};
    });
    return message;
}

void SpeechDispatcherSynthesizer::cancel()
{
    // Nothing was queued before the connection opened.
    if (m_opening != Opening::open)
        return;
    send([](SpeechDispatcherWorker &worker) -> SpeechDispatcherWorker::Answer {
        if (worker.spd)
            worker.lib->spd_cancel(worker.spd);
        return {};
    });
}

void SpeechDispatcherSynthesizer::setListener(std::function<void(const SpeechEvent &)> listener)
{
    std::lock_guard lock(m_worker->listenerMutex);
    m_worker->listener = std::move(listener);
}

void SpeechDispatcherSynthesizer::send(Job job)
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->jobs.push_back(std::move(job));
        if (!m_worker->started) {
            m_worker->started = true;
            // Detached: a service that never answers keeps it, never the process's end.
            std::thread([worker = m_worker] { worker->run(); }).detach();
        }
    }
    m_worker->wake.notify_one();
    if (++m_outstanding == 1)
        armAnswerWatch();
}

void SpeechDispatcherSynthesizer::finished(const Answer &answer)
{
    const SynthesizerAvailability before = availability();
    --m_outstanding;
    // The worker moved: the service answered.
    m_stalled = false;
    m_voicesChanged = false;
    if (answer)
        answer(*this);
    if (m_outstanding > 0)
        armAnswerWatch();
    else
        m_answerWatch.reset();
    if (availability() != before || m_voicesChanged)
        Q_EMIT changed();
}

void SpeechDispatcherSynthesizer::armAnswerWatch()
{
    m_answerWatch = m_setup.clock->singleShot(m_setup.answerBound, [this] {
        if (m_outstanding == 0 || m_stalled)
            return;
        qCWarning(speechDispatcherLog) << "speech-dispatcher isn't answering";
        m_stalled = true;
        Q_EMIT changed();
    });
}

} // namespace quorvel
