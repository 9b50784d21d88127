/*
 * Asks the PulseAudio server for its default sink or source and returns the facts or a line of
 * text. Each lookup opens its own connection, reads the default's name, then queries that device
 * by name. The reply comes through a callback that fills an answer on the caller's stack and wakes
 * the waiting thread.
 */
#include "audio/DefaultDevices.h"

#include "audio/PulseConnection.h"
#include "audio/PulseLibrary.h"

namespace quorvel {

using pulse::pa;

namespace {

struct DeviceAnswer
{
    pa_threaded_mainloop *loop = nullptr;
    std::optional<DefaultDeviceFacts> facts;
};

// PulseAudio calls this for the matching device, then once more with a null info to end the list;
// a failed query brings only the null. The first device is kept, and its strings are copied
// because the info is valid only during the callback.
template<typename Info>
void takeDeviceInfo(pa_context *, const Info *info, int, void *data)
{
    auto *answer = static_cast<DeviceAnswer *>(data);
    if (info && !answer->facts) {
        answer->facts = DefaultDeviceFacts{QString::fromUtf8(info->name),
                                           QString::fromUtf8(info->description ? info->description : ""), info->index,
                                           int(info->sample_spec.channels), double(info->sample_spec.rate)};
    }
    pa().pa_threaded_mainloop_signal(answer->loop, 0);
}

} // namespace

DefaultDeviceLookup lookUpDefaultDevice(CaptureDeviceRole role)
{
    DefaultDeviceLookup lookup;
    try {
        pulse::PulseConnection connection("quorvel.devices");
        connection.lock();
        const std::optional<pulse::ServerDefaults> defaults = connection.serverDefaults();
        if (!defaults) {
            lookup.status = connection.lastError();
        } else {
            const QByteArray name = role == CaptureDeviceRole::output ? defaults->sink : defaults->source;
            // With no default name there is nothing to query: the facts stay empty and the status
            // stays 0.
            if (!name.isEmpty()) {
                DeviceAnswer answer{connection.loop(), std::nullopt};
                pa_operation *operation = role == CaptureDeviceRole::output
                    ? pa().pa_context_get_sink_info_by_name(connection.context(), name.constData(),
                                                            &takeDeviceInfo<pa_sink_info>, &answer)
                    : pa().pa_context_get_source_info_by_name(connection.context(), name.constData(),
                                                              &takeDeviceInfo<pa_source_info>, &answer);
                if (!connection.await(operation) || !answer.facts)
                    lookup.status = connection.lastError();
                lookup.facts = answer.facts;
            }
        }
        connection.unlock();
    } catch (const AudioError &) {
        // An AudioError thrown above becomes a status, so callers need not catch it.
        lookup.status = PA_ERR_CONNECTIONREFUSED;
    }
    return lookup;
}

QString describeDefaultDevice(CaptureDeviceRole role)
{
    const DefaultDeviceLookup lookup = lookUpDefaultDevice(role);
    if (!lookup.facts)
        return QStringLiteral("unknown");
    const DefaultDeviceFacts &facts = *lookup.facts;
    if (facts.description.isEmpty())
        return QStringLiteral("id ") + QString::number(facts.index);
    // A device "Speakers" with index 3 at 48000 Hz gives "Speakers (id 3, 48000 Hz)".
    return facts.description + QStringLiteral(" (id ") + QString::number(facts.index) + QStringLiteral(", ")
        + QString::number(facts.rate, 'f', 0) + QStringLiteral(" Hz)");
}

} // namespace quorvel
