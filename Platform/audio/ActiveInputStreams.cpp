/*
 * Asks the PulseAudio server for its recording streams and turns the answers into plain lists. The
 * server's callbacks run on the connection's loop thread, add entries to a listing on the caller's
 * stack, and signal the loop at the end of the list, while the caller waits in await().
 * activeInputBundleIds() makes two queries, sources and then streams, and filters by combining
 * them. listRecordingStreams() makes one query, filters nothing and reports a failure code.
 */
#include "audio/ActiveInputStreams.h"

#include "audio/PulseConnection.h"
#include "audio/PulseLibrary.h"

#include <pulse/proplist.h>

#include <QtCore/QSet>

#include <unistd.h>

namespace quorvel {

using pulse::pa;

namespace {

struct InputStreamFacts
{
    quint32 source = PA_INVALID_INDEX;
    // Kept as text, the form the property has, and compared with our own process id in the same
    // form.
    QByteArray processId;
    InputStreamProgram program;
};

struct InputStreamListing
{
    pa_threaded_mainloop *loop = nullptr;
    // Indexes of the sources that carry what a sink plays, not what a microphone hears.
    QSet<quint32> monitorSources;
    std::vector<InputStreamFacts> streams;
};

QString inputStreamProperty(const pa_proplist *properties, const char *name)
{
    // The lookup gives null for a property that is missing or not valid UTF-8; callers see an
    // empty string.
    const char *value = properties ? pa().pa_proplist_gets(properties, name) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

void onListedSource(pa_context *, const pa_source_info *info, int eol, void *data)
{
    auto *listing = static_cast<InputStreamListing *>(data);
    // `info` is null in the closing call, which carries `eol` alone.
    if (info && info->monitor_of_sink != PA_INVALID_INDEX)
        listing->monitorSources.insert(info->index);
    // `eol` is positive at the end of the list and negative after a failure. Both must wake the
    // waiting thread.
    if (eol != 0)
        pa().pa_threaded_mainloop_signal(listing->loop, 0);
}

void onListedSourceOutput(pa_context *, const pa_source_output_info *info, int eol, void *data)
{
    auto *listing = static_cast<InputStreamListing *>(data);
    if (info && !info->corked) {
        InputStreamFacts facts;
        facts.source = info->source;
        facts.processId = inputStreamProperty(info->proplist, PA_PROP_APPLICATION_PROCESS_ID).toUtf8();
        // The portal's id is the one the sandbox vouches for; a client's own claim comes second.
        facts.program.appId = inputStreamProperty(info->proplist, "pipewire.access.portal.app_id");
        if (facts.program.appId.isEmpty())
            facts.program.appId = inputStreamProperty(info->proplist, "application.id");
        facts.program.binary = inputStreamProperty(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
        listing->streams.push_back(std::move(facts));
    }
    if (eol != 0)
        pa().pa_threaded_mainloop_signal(listing->loop, 0);
}

void onEveryRecordingStream(pa_context *, const pa_source_output_info *info, int eol, void *data)
{
    auto *listing = static_cast<std::pair<pa_threaded_mainloop *, RecordingStreamListing *> *>(data);
    if (info) {
        RecordingStream stream;
        bool numeric = false;
        const qint64 pid = inputStreamProperty(info->proplist, PA_PROP_APPLICATION_PROCESS_ID).toLongLong(&numeric);
        // A missing or non-numeric id fails to parse and becomes -1; "4711" becomes 4711.
        stream.processId = numeric ? pid : -1;
        stream.program = inputStreamProperty(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
        if (stream.program.isEmpty())
            stream.program = inputStreamProperty(info->proplist, PA_PROP_APPLICATION_NAME);
        stream.corked = info->corked != 0;
        listing->second->streams.push_back(std::move(stream));
    }
    if (eol != 0)
        pa().pa_threaded_mainloop_signal(listing->first, 0);
}

} // namespace

RecordingStreamListing listRecordingStreams()
{
    RecordingStreamListing listing;
    try {
        pulse::PulseConnection connection("quorvel.proc-list");
        std::pair<pa_threaded_mainloop *, RecordingStreamListing *> answer{connection.loop(), &listing};
        connection.lock();
        // The lock is held from before the request until the result has been read, as the loop
        // thread uses the same context and listing.
        if (!connection.await(
                pa().pa_context_get_source_output_info_list(connection.context(), &onEveryRecordingStream, &answer))) {
            listing.failure = connection.lastError();
            // Entries that arrived before the failure are dropped, so a failure does not come with
            // half a list.
            listing.streams.clear();
        }
        connection.unlock();
    } catch (const AudioError &) {
        // An AudioError is reported under this one code, whatever its cause.
        listing.failure = PA_ERR_CONNECTIONREFUSED;
    }
    return listing;
}

std::vector<InputStreamProgram> activeInputBundleIds()
{
    std::vector<InputStreamProgram> programs;
    try {
        pulse::PulseConnection connection("call-inputs");
        InputStreamListing listing;
        listing.loop = connection.loop();
        connection.lock();
        // A failed source query skips the second one: without the monitor list, playback capture
        // could not be told from a microphone.
        const bool listed
            = connection.await(pa().pa_context_get_source_info_list(connection.context(), &onListedSource, &listing))
            && connection.await(
                pa().pa_context_get_source_output_info_list(connection.context(), &onListedSourceOutput, &listing));
        connection.unlock();
        if (!listed)
            return {};
        const QByteArray ownProcess = QByteArray::number(qint64(::getpid()));
        for (auto &stream : listing.streams) {
            // If source 3 is a monitor, a stream reading from source 3 is left out, whatever its
            // program.
            if (listing.monitorSources.contains(stream.source) || stream.processId == ownProcess)
                continue;
            programs.push_back(std::move(stream.program));
        }
    } catch (...) {
        return {};
    }
    return programs;
}

} // namespace quorvel
