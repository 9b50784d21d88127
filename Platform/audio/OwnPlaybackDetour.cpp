/*
 * Loads a null sink into the sound server and moves one process's playback streams there until
 * restore unloads it. divert loads the module, finds the sink by name, then subscribes to new
 * streams before listing the existing ones; both paths end in onSinkInput, which picks out and
 * moves the matching streams. The process id, sink index and count in Private are shared with the
 * connection's thread, so they are touched under the connection's lock. An object comes from
 * connect, and its destructor restores before the connection closes.
 */
#include "audio/OwnPlaybackDetour.h"

#include "audio/PulseConnection.h"
#include "audio/PulseLibrary.h"

#include <pulse/proplist.h>

#include <QtCore/QUuid>

namespace quorvel {

using pulse::pa;
using pulse::PulseConnection;

struct OwnPlaybackDetour::Private
{
    std::unique_ptr<PulseConnection> connection;
    QByteArray processId;
    quint32 module = PA_INVALID_INDEX;
    quint32 sink = PA_INVALID_INDEX;
    int moved = 0;

    // Carries the answer of an asynchronous call back to the waiting thread; the index stays
    // PA_INVALID_INDEX if the server reports a failure.
    struct IndexAnswer
    {
        pa_threaded_mainloop *loop;
        quint32 index = PA_INVALID_INDEX;
    };

    static void onIndex(pa_context *, uint32_t index, void *data)
    {
        auto *answer = static_cast<IndexAnswer *>(data);
        answer->index = index;
        pa().pa_threaded_mainloop_signal(answer->loop, 0);
    }

    static void onSuccess(pa_context *, int, void *loop) { pa().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0); }
    static void ignoreSuccess(pa_context *, int, void *) {}

    // On the connection's thread, lock held: moves a stream of the process that is not yet in the sink.
    static void onSinkInput(pa_context *context, const pa_sink_input_info *info, int, void *self)
    {
        auto *d = static_cast<Private *>(self);
        // Wakes a listing's waiter at its end; nobody waits for the look-ups of new streams.
        pa().pa_threaded_mainloop_signal(d->connection->loop(), 0);
        // A null info marks the end of a list or a failed look-up. Streams already in the sink are
        // passed over, so one seen by both the watch and the listing is not moved again once it
        // has arrived.
        if (!info || d->sink == PA_INVALID_INDEX || info->sink == d->sink)
            return;
        // The property list holds the id as text, so 4321 is compared as "4321"; a stream without
        // the property stays where it is.
        const char *pid = info->proplist ? pa().pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
        if (!pid || d->processId != pid)
            return;
        if (pa_operation *operation
            = pa().pa_context_move_sink_input_by_index(context, info->index, d->sink, &ignoreSuccess, nullptr)) {
            // Dropping the reference does not cancel the move. The count rises when the request
            // goes out, before its answer.
            pa().pa_operation_unref(operation);
            ++d->moved;
        }
    }

    static void onEvent(pa_context *context, pa_subscription_event_type_t event, uint32_t index, void *self)
    {
        // The event packs facility and type into one value, so each is masked out before
        // comparing; changes and removals of streams are ignored.
        if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT
            || (event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_NEW)
            return;
        if (pa_operation *operation = pa().pa_context_get_sink_input_info(context, index, &onSinkInput, self))
            pa().pa_operation_unref(operation);
    }

    // Lock held.
    int failure() const
    {
        // If the context holds no error code, PA_ERR_UNKNOWN stands in, so that 0 keeps meaning
        // success.
        const int code = connection->lastError();
        return code != 0 ? code : PA_ERR_UNKNOWN;
    }
};

OwnPlaybackDetour::OwnPlaybackDetour(std::unique_ptr<Private> d)
    : d(std::move(d))
{
}

std::unique_ptr<OwnPlaybackDetour> OwnPlaybackDetour::connect(int *status)
{
    auto d = std::make_unique<Private>();
    try {
        d->connection = std::make_unique<PulseConnection>("quorvel.spike.detour");
    } catch (const AudioError &) {
        if (status)
            *status = PA_ERR_CONNECTIONREFUSED;
        return nullptr;
    }
    if (status)
        *status = 0;
    return std::unique_ptr<OwnPlaybackDetour>(new OwnPlaybackDetour(std::move(d)));
}

OwnPlaybackDetour::~OwnPlaybackDetour()
{
    restore();
    d->connection.reset();
}

std::optional<quint32> OwnPlaybackDetour::ownClient(int *status)
{
    d->connection->lock();
    const quint32 index = pa().pa_context_get_index(d->connection->context());
    const int code = index == PA_INVALID_INDEX ? d->failure() : 0;
    d->connection->unlock();
    if (status)
        *status = code;
    if (index == PA_INVALID_INDEX)
        return std::nullopt;
    return index;
}

std::optional<quint32> OwnPlaybackDetour::divert(qint64 pid, const QString &description, int *status)
{
    // Twelve random hex digits keep the name from clashing with another run's sink, since the sink
    // is looked up by this name below.
    const QByteArray sinkName = "quorvel_spike_" + QUuid::createUuid().toString(QUuid::Id128).left(12).toLatin1();
    // The description is ours, but quotes in it would end the property list early.
    QString safeDescription = description;
    safeDescription.remove(u'"').remove(u'\'').remove(u'\\');
    const QByteArray arguments = "sink_name=" + sinkName + " sink_properties='device.description=\""
        + safeDescription.toUtf8() + "\"'";
    PulseConnection &connection = *d->connection;
    connection.lock();
    d->processId = QByteArray::number(pid);
    Private::IndexAnswer loaded{connection.loop()};
    connection.await(pa().pa_context_load_module(connection.context(), "module-null-sink", arguments.constData(),
                                                 &Private::onIndex, &loaded));
    int code = 0;
    if (loaded.index == PA_INVALID_INDEX) {
        code = d->failure();
    } else {
        // Kept before the sink is looked up: if that fails, divert answers none but restore can
        // still unload the module.
        d->module = loaded.index;
        const pulse::Lookup<pulse::SinkFacts> sink = connection.sink(sinkName);
        if (!sink.facts) {
            code = d->failure();
        } else {
            // Set before the watch and the listing start, since onSinkInput moves nothing while
            // the sink is unknown.
            d->sink = sink.facts->index;
            // New streams first, so none starts between the listing and the watch unseen.
            pa().pa_context_set_subscribe_callback(connection.context(), &Private::onEvent, d.get());
            connection.await(pa().pa_context_subscribe(connection.context(), PA_SUBSCRIPTION_MASK_SINK_INPUT,
                                                       &Private::onSuccess, connection.loop()));
            connection.await(pa().pa_context_get_sink_input_info_list(connection.context(), &Private::onSinkInput, d.get()));
        }
    }
    connection.unlock();
    if (status)
        *status = code;
    if (code != 0)
        return std::nullopt;
    return d->module;
}

int OwnPlaybackDetour::movedStreams()
{
    d->connection->lock();
    const int moved = d->moved;
    d->connection->unlock();
    return moved;
}

int OwnPlaybackDetour::restore()
{
    if (!d->connection)
        return 0;
    PulseConnection &connection = *d->connection;
    connection.lock();
    // Unhooked first, so streams that start during the unload are no longer looked up.
    pa().pa_context_set_subscribe_callback(connection.context(), nullptr, nullptr);
    int code = 0;
    if (d->module != PA_INVALID_INDEX) {
        struct Unloaded
        {
            pa_threaded_mainloop *loop;
            bool ok = false;
        } unloaded{connection.loop()};
        connection.await(pa().pa_context_unload_module(
            connection.context(), d->module,
            [](pa_context *, int success, void *data) {
                auto *answer = static_cast<Unloaded *>(data);
                answer->ok = success != 0;
                pa().pa_threaded_mainloop_signal(answer->loop, 0);
            },
            &unloaded));
        code = unloaded.ok ? 0 : d->failure();
        // Cleared whatever the answer, so a later call, such as the destructor's, does not unload
        // again and returns 0.
        d->module = PA_INVALID_INDEX;
        d->sink = PA_INVALID_INDEX;
    }
    connection.unlock();
    return code;
}

} // namespace quorvel
