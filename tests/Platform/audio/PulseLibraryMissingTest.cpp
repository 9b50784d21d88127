// libpulse is opened on the first connection to the sound server: where it cannot be opened or lacks its functions,
// every audio entry fails as it does when no server answers, names what is missing, and crashes nothing. That runs
// in a child run of this program over a stand-in for libpulse.so.0.
#include "ChildSays.h"
#include "LibraryStandIn.h"

#include "audio/ActiveInputStreams.h"
#include "audio/AudioInput.h"
#include "audio/CaptureGraphHost.h"
#include "audio/DefaultDevices.h"
#include "audio/OwnPlaybackDetour.h"
#include "audio/PulseAudioInput.h"
#include "audio/PulseCallAudio.h"
#include "audio/PulseCaptureGraphHost.h"
#include "audio/PulseStatusText.h"
#include "audio/SilentOutputStream.h"
#include "voiceagent/VoiceAgentClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

constexpr char standInVariable[] = "TUVO_PULSE_STAND_IN";

TEST(PulseLibraryMissingTest, EveryAudioEntryFailsAsWithoutAServerAndNamesWhatIsMissing)
{
    const struct
    {
        test::LibraryStandIn standIn;
        QString missing;
    } cases[] = {
        {test::libraryStandIns()[0], u"library pulse"_s},
        {test::libraryStandIns()[1], u"lacks pa_context_connect"_s},
    };
    const QString unreachable = u"The sound server could not be reached: libpulse can't be used ("_s;
    for (const auto &each : cases) {
        const test::ChildRun run = test::runOverStandIn(each.standIn, u"libpulse.so.0"_s, standInVariable,
                                                        u"DISABLED_PulseStandInChild.*"_s);
        // A child that did not finish has no complete set of lines to compare, so the test ends
        // here instead of failing on every row.
        ASSERT_TRUE(run.finished) << each.standIn.name << ": " << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << each.standIn.name << "\n" << run.lines.join(u'\n').toStdString()
                                   << run.errors.toStdString();
        // What each entry gives without a server (6 is PA_ERR_CONNECTIONREFUSED); the sentence names what is missing.
        const struct
        {
            QString entry;
            QString value;
            // When set, the value is the start of a sentence that must also contain the missing
            // text; otherwise the value must match exactly.
            bool namesWhatIsMissing = false;
        } expected[] = {
            {u"microphoneAvailable"_s, u"serverUnavailable: "_s + unreachable, true},
            {u"createRecorder"_s, u"serverUnavailable: "_s + unreachable, true},
            {u"callOpen"_s, unreachable, true},
            {u"callMicrophoneOpens"_s, u"false"_s},
            {u"defaultDevice"_s, u"6"_s},
            {u"recordingStreams"_s, u"6"_s},
            {u"activeInputs"_s, u"0"_s},
            {u"playbackDetour"_s, u"6"_s},
            {u"silentOutput"_s, u"keepAliveFailed"_s},
            {u"captureGraph"_s, u"serverUnavailable"_s},
            {u"defaultOutput"_s, u"none"_s},
            {u"deviceWatch"_s, u"none"_s},
            // No server's name for a code without the library: the code alone.
            {u"statusText"_s, u"6"_s},
        };
        for (const auto &row : expected) {
            QString value;
            // Splits at the first space only: "defaultDevice 6" gives the value "6", and a
            // sentence keeps its own spaces. An entry that printed nothing leaves the value empty,
            // which fails either check, since no expected value is empty.
            for (const QString &line : run.lines)
                if (line.section(u' ', 0, 0) == row.entry)
                    value = line.section(u' ', 1);
            if (row.namesWhatIsMissing) {
                EXPECT_TRUE(value.startsWith(row.value) && value.contains(each.missing))
                    << each.standIn.name << ", " << row.entry.toStdString() << ": " << value.toStdString();
            } else {
                EXPECT_EQ(value, row.value) << each.standIn.name << ", " << row.entry.toStdString();
            }
        }
        // Said once in the log too, where a caller keeps the sentence to itself.
        EXPECT_EQ(run.errors.count(u"No sound server can be used: "_s), 1) << each.standIn.name << "\n"
                                                                           << run.errors.toStdString();
    }
}

// Puts the kind before the message, as in "serverUnavailable: The sound server could not be
// reached...", so that one printed line shows both.
QByteArray audioErrorText(const AudioError &error)
{
    const QByteArray kind = error.kind() == AudioErrorKind::serverUnavailable ? "serverUnavailable" : "other";
    return kind + ": " + QByteArray(error.what());
}

// Fills the sink parameter of a graph that is expected to fail while being built, so it does
// nothing with cycles.
class NoCycles final : public CaptureCycleSink
{
public:
    quint64 beginGraph(quint32, double) override { return 1; }
    void handleInput(std::span<const CaptureBuffer>, const CaptureTimestamp &, quint64) override {}
};

// Run by the test above over the stand-in: every entry that connects to the sound server, one line each.
TEST(DISABLED_PulseStandInChild, EveryEntryFailsAndStaysHarmless)
{
    if (qEnvironmentVariableIsEmpty(standInVariable))
        GTEST_FAIL() << "run by EveryAudioEntryFailsAsWithoutAServerAndNamesWhatIsMissing";
    PulseAudioInput input;
    // Entries that report by throwing each have their own try block, so one failure still lets the
    // later entries run and print their line.
    try {
        test::child::print("microphoneAvailable", input.microphoneAvailable() ? "true" : "false");
    } catch (const AudioError &error) {
        test::child::print("microphoneAvailable", audioErrorText(error));
    }
    QTemporaryDir folder;
    try {
        const std::shared_ptr<AudioRecorder> recorder = input.createRecorder(folder.filePath(u"never.m4a"_s), {});
        test::child::print("createRecorder", recorder ? "made" : "none");
    } catch (const AudioError &error) {
        test::child::print("createRecorder", audioErrorText(error));
    }

    PulseCallAudio call(std::make_shared<VoiceAudioTrack>(), std::make_shared<VoiceAudioTrack>(), [](QByteArray) {});
    QString problem;
    // This entry does not throw: open() returns false and leaves the sentence in problem.
    test::child::print("callOpen", call.open(&problem) ? u"opened"_s : problem);
    test::child::print("callMicrophoneOpens", PulseCallAudio::microphoneOpens() ? "true" : "false");

    const DefaultDeviceLookup device = lookUpDefaultDevice(CaptureDeviceRole::input);
    // Without facts the lookup carries a status, and that number is the outcome the parent
    // compares with 6.
    test::child::print("defaultDevice", device.facts ? QByteArray("found") : QByteArray::number(device.status));
    const RecordingStreamListing streams = listRecordingStreams();
    // Here the optional holds the failure, so a filled one means that the listing did not succeed.
    test::child::print("recordingStreams", streams.failure ? QByteArray::number(*streams.failure) : QByteArray("listed"));
    // This call returns just the list, so a missing library shows as no active inputs: 0.
    test::child::print("activeInputs", QByteArray::number(qsizetype(activeInputBundleIds().size())));

    int status = 0;
    // Failure comes back as a null pointer, with the reason written to status.
    const std::unique_ptr<OwnPlaybackDetour> detour = OwnPlaybackDetour::connect(&status);
    test::child::print("playbackDetour", detour ? QByteArray("connected") : QByteArray::number(status));
    try {
        test::child::print("silentOutput", SilentOutputStream::start() ? "started" : "none");
    } catch (const CaptureGraphError &error) {
        // The same kind of exception as for the graph below, but another failure kind: a silent
        // stream started by itself reports keepAliveFailed, a whole graph serverUnavailable.
        test::child::print("silentOutput", error.kind() == CaptureGraphFailure::keepAliveFailed ? "keepAliveFailed" : "other");
    }

    PulseCaptureGraphHost host;
    try {
        host.buildGraph(std::make_shared<NoCycles>(), std::nullopt);
        test::child::print("captureGraph", "built");
    } catch (const CaptureGraphError &error) {
        test::child::print("captureGraph", error.kind() == CaptureGraphFailure::serverUnavailable ? "serverUnavailable" : "other");
    }
    // The host is used again after its graph failed to build. These two calls have no error to
    // give, so they answer with nothing.
    test::child::print("defaultOutput", host.defaultDevice(CaptureDeviceRole::output) ? "found" : "none");
    test::child::print("deviceWatch", host.listenForDefaultDevices([] {}) ? "watching" : "none");

    // With the library loaded the same code reads "Connection refused (6)"; the server's words
    // come from libpulse, so only the number is left here.
    test::child::print("statusText", osStatusText(6));
}

} // namespace
} // namespace quorvel
