#include "AudioProcessListSpike.h"

#include "audio/ActiveInputStreams.h"
#include "ProbeFrame.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/OffThread.h"

#include <algorithm>

namespace quorvel {

namespace {

using namespace std::chrono_literals;

const QString procSpikeTag = QStringLiteral("[proc-spike] ");

QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

void printTagged(const QString &message)
{
    printProbeLine(procSpikeTag + message);
}

QCoro::Task<> pollForever(Clock *clock)
{
    QSet<QString> active;
    for (;;) {
        const RecordingStreamListing listing = co_await runOffThread([] { return listRecordingStreams(); });
        active = AudioProcessListSpike::pollAudioProcesses(active, listing, &printTagged);
        co_await clock->sleep(2s);
    }
}

} // namespace

QSet<QString> AudioProcessListSpike::pollAudioProcesses(const QSet<QString> &previous, const RecordingStreamListing &listing,
                                          const std::function<void(const QString &)> &print)
{
    if (listing.failure) {
        print(QStringLiteral("listing the recording streams failed: ") + QString::number(*listing.failure));
        return previous;
    }
    QSet<QString> now;
    QStringList lines;
    for (const RecordingStream &stream : listing.streams) {
        // Programs that do not say who they are share one member.
        const QString program = stream.program.isEmpty() ? QStringLiteral("?") : stream.program;
        const bool input = !stream.corked;
        if (input)
            now.insert(program);
        lines << QStringLiteral("  pid=") + QString::number(stream.processId) + QStringLiteral(" bundle=") + program
                + QStringLiteral(" running=true input=") + (input ? QStringLiteral("true") : QStringLiteral("false"));
    }
    for (const QString &program : sortedList(now - previous))
        print(QStringLiteral("🎤 INPUT STARTED: ") + program);
    for (const QString &program : sortedList(previous - now))
        print(QStringLiteral("🔇 input stopped: ") + program);
    if (!lines.isEmpty())
        print(QString::number(listing.streams.size()) + QStringLiteral(" recording streams; active:\n") + lines.join(u'\n'));
    return now;
}

bool runAudioProcessListSpikeIfRequested(const QStringList &arguments)
{
    static bool started = false;
    if (started || !hasLaunchSwitch(arguments, QStringLiteral("--spike-audio-process-list")))
        return false;
    started = true;
    printTagged(QStringLiteral("armed — dumping the recording streams every 2s; join a call to see attribution"));
    fireAndForget(pollForever(&Clock::system()), QStringLiteral("proc-spike"));
    return true;
}

} // namespace quorvel
