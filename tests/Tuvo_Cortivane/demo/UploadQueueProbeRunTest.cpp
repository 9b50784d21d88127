// The upload-queue probe as a user starts it: the app launched offscreen with the switch, no network and no
// backend, runs the sections, writes its report and quits by itself.
#include "AppLaunch.h"
#include "BackendDouble.h"
#include "MainThreadWaits.h"
#include "StoredSession.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// The probe's end and the app's are judged apart: its report written whole (however long a loaded machine takes
// over the sections), then the quit that follows it, which waits on nothing; an app that does not end says where its
// main thread stands, and one its end's deadline ended says where it stood then.
void expectReportThenQuit(AppLaunch &launch)
{
    // The prefix "RESULT " fits "RESULT PASS" as well as "RESULT FAIL (3 failed)", so a probe
    // whose checks failed gets through here too; the tests judge the verdict themselves. What is
    // waited for is the report's last line, since the run writes it after every section.
    ASSERT_TRUE(launch.waitForReportLine(u"upload-queue.txt"_s, u"RESULT "_s, 240000)) << launch.output().toStdString();
    // gtest evaluates the streamed operands only when the assertion fails, so the stack is taken
    // just when the wait has run out and the process is still there to be looked at. The limit is
    // an eighth of the one above, because by now the sections are over.
    ASSERT_TRUE(launch.waitForQuit(30000)) << "the report is written, but the app did not end:\n"
                                           << MainThreadWaits::stackOf(launch.pid()).toStdString() << '\n'
                                           << launch.output().toStdString();
    // A process that is gone is not enough: one that was ended by its own deadline would also pass
    // the wait above. The text in the output tells the two apart. EXPECT rather than ASSERT, as
    // nothing later in this helper depends on it.
    EXPECT_FALSE(launch.output().contains(u"did not end within"_s)) << launch.output().toStdString();
}

} // namespace

// Compares the whole report with a list built in the report's own order, so a check that is
// dropped, added, reworded or moved fails the test even if the probe itself says PASS. Whoever
// changes a check's text in a section has to change it here as well.
TEST(UploadQueueProbeRunTest, ReportsEveryCheckPassedAndQuits)
{
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // The run's own temporary folder, where the probe's run folder goes.
    const QString temporary = launch.homeFile(u"tmp"_s);
    // Made before the launch, so that the folder is in place when the app first asks for its
    // temporary folder. The listing at the end of the test looks into this same folder for
    // leftovers.
    QDir().mkpath(temporary);
    ASSERT_TRUE(launch.start({u"--probe-upload-queue"_s})) << launch.problem().toStdString();
    // An ASSERT inside the helper returns only from the helper. Without this wrapper the test
    // would go on after a timeout and compare a report that is half written or not there.
    ASSERT_NO_FATAL_FAILURE(expectReportThenQuit(launch));

    // Read only after the app has quit, so nothing can still be appended between this read and the
    // comparisons below.
    const QString report = AppLaunch::contents(launch.snapshot(u"upload-queue.txt"_s));
    // Splitting an empty string gives a list with one empty string, not an empty list, so last()
    // below has an element whatever the report holds. That is also why emptiness is tested on the
    // report and not on the list.
    const QStringList lines = report.split(u'\n');
    ASSERT_FALSE(report.isEmpty()) << launch.output().toStdString();
    // A line feed at the end would make split() add an empty last element: last() would then be ""
    // instead of the verdict, and the count would be one too high.
    EXPECT_FALSE(report.endsWith(u'\n')) << "no line feed after the last line";
    // Looked at before the line-by-line comparison and not fatal: a failed run first prints its
    // whole report, and then the loop below still names the lines that differ.
    EXPECT_EQ(lines.last(), u"RESULT PASS"_s) << report.toStdString();

    // These three markers serve twice: each holds a line's place in the expected list, and each is
    // the key of that line's pattern in the table further down. They must differ from one another
    // and from any real report line, or the loop would pick the wrong way to compare.
    const QString crashedFigures = u"<the crashed meeting's figures>"_s;
    const QString twoSeconds = u"<the recovered voice note's length>"_s;
    const QString stampLine = u"<the row stamp with this computer's time zone>"_s;
    // The figures in parentheses are values the probe counted during the run, so an exact match
    // pins the counts too: "(2, 1)" after the inserts line means two inserts and one
    // transcription. The section letters follow the order of the run, not the alphabet.
    QStringList expected{
        u"— A: uploader, insert fails once offline"_s,
        u"PASS  adopt moved the 1 s m4a into the store"_s,
        u"PASS  first attempt → retryLater"_s,
        u"PASS  a fresh store (relaunch) still holds the record"_s,
        u"PASS  progress persisted: audio uploaded, row not inserted, 1 attempt, waiting"_s,
        u"PASS  second attempt from the fresh store → uploaded"_s,
        u"PASS  uploads == 1: no row inserted yet, so the retry sent only the insert, not the audio again (1)"_s,
        u"PASS  inserts 2 (one failed), transcriptions 1, none for a missing row (2, 1)"_s,
        u"PASS  record and audio gone once uploaded"_s,
        u"— B: queue (signed in as A)"_s,
        u"PASS  enqueue moved the audio into the store"_s,
        u"PASS  enqueue stamps the signed-in account"_s,
        u"PASS  the first attempt starts at enqueue"_s,
        u"PASS  …and a capture on its first attempt is not listed: no \"not uploaded yet\" row, no island line (I3)"_s,
        u"PASS  Delete is a no-op while that capture uploads"_s,
        u"PASS  record + audio were on disk before the first network call"_s,
        u"PASS  failed attempt → waiting, attempts 1"_s,
        u"PASS  …listed once that first attempt failed"_s,
        u"PASS  …offline: \"Retrying when online.\" (I2b)"_s,
        u"PASS  …next attempt scheduled about a minute out"_s,
        u"PASS  onUploaded not called for a failed attempt"_s,
        u"PASS  kick() leaves it alone until the backoff ends"_s,
        u"PASS  Retry attempts it now"_s,
        u"PASS  Retry → uploaded, onUploaded once"_s,
        u"PASS  store and items empty after the upload"_s,
        u"PASS  the audio was sent once across both attempts (1)"_s,
        u"PASS  the second capture waits while the first uploads — neither listed, both on a first attempt"_s,
        u"PASS  both uploaded, in order"_s,
        u"PASS  never two uploads at once (max in flight 1)"_s,
        u"— C: launch recovery"_s,
        crashedFigures,
        u"PASS  a file written in the last 120 s is left alone"_s,
        u"PASS  10 candidates — the fresh file and the non-audio file skipped (10)"_s,
        u"PASS  a readable voice note → recovered, awaiting confirmation"_s,
        twoSeconds,
        u"PASS  …voice placeholder, no metadata"_s,
        u"PASS  a 0.3 s voice note is deleted silently"_s,
        u"PASS  the fresh file is still in place, with no record"_s,
        u"PASS  the non-audio file is untouched"_s,
        u"PASS  an unfinalized m4a → Can't be recovered"_s,
        u"PASS  a closed meeting CAF → remuxed to m4a, awaiting confirmation"_s,
        u"PASS  …its CAF and the remux output are gone from meetings/"_s,
        u"PASS  …2 s long, carrying the local-meeting metadata seed"_s,
        u"PASS  a 0.1 s meeting CAF is deleted silently"_s,
        u"PASS  an empty (header-only) meeting CAF is deleted silently"_s,
        u"PASS  a crashed meeting CAF → kept as Can't be recovered, never deleted"_s,
        u"PASS  a playable voice note from 3 weeks ago is still offered"_s,
        u"PASS  an unplayable voice note from 3 weeks ago is left on disk, not listed"_s,
        u"PASS  a crashed meeting CAF from 3 weeks ago is left on disk, not listed"_s,
        u"PASS  5 records in all (5)"_s,
        u"PASS  every one recovered and ownerless"_s,
        u"PASS  recovered captures are never uploaded by themselves"_s,
        u"PASS  Upload claims a recovered capture for the signed-in account"_s,
        u"PASS  …and attempts it now"_s,
        u"PASS  …and its row stays listed while it uploads (\"Uploading…\"), not gone for the whole attempt"_s,
        u"PASS  …and it is uploaded"_s,
        u"PASS  Upload does nothing for a capture that can't be recovered"_s,
        u"PASS  Delete removes it"_s,
        u"— D: network trigger"_s,
    };
    // Offline (this test's usual container) the network section says why it shows nothing.
    const QString offline = u"SKIP  this computer is offline, so the network trigger can't be shown"_s;
    // The report itself decides which branch is expected, since the test cannot know whether the
    // machine has a network. Offline the section adds one line and online three, so the expected
    // length differs by two; a report with the SKIP line and the PASS lines together fails the
    // size check.
    if (lines.contains(offline))
        expected.append(offline);
    else
        expected << u"PASS  a failed attempt waits about a minute"_s << u"PASS  the network report sent it at once, backoff or not"_s
                 << u"PASS  …and the store is empty"_s;
    // Streaming a QStringList into another appends its elements one by one, so the list stays flat
    // and each index still stands for one report line.
    expected << QStringList{
        u"— E: account ownership"_s,
        u"PASS  a capture owned by another account is never attempted"_s,
        u"PASS  …nor shown"_s,
        u"PASS  …and Retry, Upload and Delete leave it alone"_s,
        u"PASS  A's capture is A's, waiting after a failed attempt"_s,
        u"PASS  signed in as B, A's capture is not listed (nor B's, never tried yet: its first attempt is next)"_s,
        u"PASS  B can't Retry A's capture"_s,
        u"PASS  B's own capture uploads once B is signed in"_s,
        u"PASS  A's capture was not attempted meanwhile"_s,
        u"PASS  a capture made signed out is ownerless"_s,
        u"PASS  signed out, only ownerless captures are shown, and nothing is attempted"_s,
        u"PASS  A sees A's capture and the ownerless one"_s,
        u"PASS  Retry claims the ownerless capture for A"_s,
        u"PASS  …and its row stays listed while it uploads (\"Uploading…\"), though it was never tried before"_s,
        u"PASS  …and both upload as A"_s,
        u"PASS  a switch to B mid-upload stops the attempt before the row insert"_s,
        u"PASS  …and A's Retry finishes it as A"_s,
        u"— F: delete"_s,
        u"PASS  (audio uploaded, row not inserted)"_s,
        u"PASS  Delete takes it off the list at once"_s,
        u"PASS  the server entry is deleted first"_s,
        u"PASS  …then the local record and audio"_s,
        u"PASS  (row inserted, transcription not requested)"_s,
        u"PASS  a row on the server → its delete is attempted"_s,
        u"PASS  a failed server delete still deletes it here"_s,
        u"PASS  transcription requested → the server is left alone, the local copy goes"_s,
        u"PASS  nothing on the server → a local delete only"_s,
        u"PASS  a meeting's uploaded photos → the server entry is deleted too"_s,
        u"— G: demo backend"_s,
        u"PASS  the offline backend: nothing sent, the capture waits"_s,
        u"PASS  Retry only re-schedules it (attempts 2, next in ~5 min, audio kept)"_s,
        u"SKIP  app queue in demo mode — run with --demo-pending-captures too"_s,
        u"— I: the note deleted on another device"_s,
        u"PASS  a refused transcription: audio and row are on the server, the capture waits for a Retry"_s,
        u"PASS  Retry finds no row: the audio and the row are sent again (uploads 2, inserts 2)"_s,
        u"PASS  transcription is never requested for a missing row"_s,
        u"PASS  …the note is back on the server, and only then does the local copy go"_s,
        u"PASS  a delivered capture whose audio is already gone just goes, nothing re-sent (29a)"_s,
        u"— J: a failed attempt whose record write fails too (I1)"_s,
        u"PASS  (an automatic attempt starts)"_s,
        u"PASS  (its record couldn't be written: on disk it is still due now, never tried)"_s,
        u"PASS  kick() doesn't send it again at once — the backoff is held in memory (uploads 1)"_s,
        u"PASS  …and it is listed: its first attempt happened, though its record can't say so"_s,
        u"PASS  a Retry clears the hold and sends it now"_s,
        u"PASS  …uploaded"_s,
        u"— K: rescans — once the freshness window has passed, and after a failed stop (I4)"_s,
        u"PASS  at launch, the meeting a quit saved 30 s earlier is too fresh to take"_s,
        u"PASS  while a stop is finalizing, the rescan waits and touches nothing"_s,
        u"PASS  while another copy of the app runs, the rescan touches nothing"_s,
        u"PASS  two minutes on, the second pass finds the quit-saved meeting (ran(leftovers: 1, orphans: 0))"_s,
        u"PASS  …remuxed and listed as a recovered meeting in this session, not the next"_s,
        u"PASS  the live capture's own file is left alone, however old it looks (a paused meeting)"_s,
        u"PASS  while a capture is starting, even an after-error rescan takes no fresh file — the new one may not be reported yet"_s,
        u"PASS  after a failed stop, the rescan takes the seconds-old file at once (ran(leftovers: 1, orphans: 0))"_s,
        u"PASS  …listed as a recovered voice note"_s,
        u"— L: audio in pending/ with no record beside it (29b)"_s,
        u"PASS  3 record-less files — not a capture with its record, not a fresh one, not a name the store never writes (3)"_s,
        u"PASS  a record-less file gets its record back — same id, ownerless, awaiting confirmation, not moved"_s,
        u"PASS  …a 128 kbps file reads as a voice note, a 64 kbps one as a meeting"_s,
        u"PASS  …the meeting carries the local-meeting metadata seed"_s,
        u"PASS  a sub-second one is deleted"_s,
        u"PASS  a fresh one waits for a later pass"_s,
        u"PASS  a capture with its record, and a file that isn't ours, are left alone"_s,
        u"PASS  …both recovered files are listed"_s,
        u"— M: another copy of the app running (29c)"_s,
        u"PASS  while another copy runs, a due capture is not sent by a timed or triggered kick"_s,
        u"PASS  …but the stop the user just made in this copy is sent at once"_s,
        u"PASS  …and only that: the kick after an attempt is automatic too, so the earlier capture still waits"_s,
        u"PASS  a Retry in this copy is the user's: it goes"_s,
    };
    // Chosen separately from the earlier network section, because each of the two sections asks
    // for the network's state on its own and it may change between them. Here both outcomes take
    // exactly one line, so the count is the same either way.
    const QString offlineCopy = u"SKIP  network trigger with another copy running — this computer is offline"_s;
    expected.append(lines.contains(offlineCopy)
                        ? offlineCopy
                        : u"PASS  the network trigger neither resets the backoff on disk nor sends anything while another copy runs"_s);
    // The section lettered H comes after N because it is the run's closing part, not one of the
    // lettered sections in the series. The verdict must be the very last line, as the wait for the
    // report relies on it.
    expected << QStringList{
        u"— N: capture_origin, tz and captured_at on every insert (Core's CaptureMetadata)"_s,
        u"PASS  a voice note stopped on this computer is sent as mic, at its own recording time, not the upload's"_s,
        stampLine,
        u"PASS  a meeting keeps its local-meeting seed, with the stamp beside it"_s,
        u"PASS  a recovered recording the user uploads is sent as imported, never as a front door"_s,
        u"— H: first-run quick-note beat"_s,
        u"PASS  stop → reacting, working, delivered ([\"reacting\", \"working\", \"delivered\"])"_s,
        u"PASS  (the old order did drop back to waiting: [\"reacting\", \"waiting\", \"delivered\"])"_s,
        u"RESULT PASS"_s,
    };
    // Fatal, because the loop below indexes both lists with the same i: with a shorter report
    // lines.at(i) would run past the end. The whole report is printed, as a count alone does not
    // show which line is extra or absent.
    ASSERT_EQ(lines.size(), expected.size()) << report.toStdString();
    // Lines whose figures depend on the encoder or the machine are matched by their pattern.
    const QHash<QString, QRegularExpression> patterns{
        {crashedFigures,
         QRegularExpression(uR"(^PASS  a CAF copied mid-write holds audio bytes but no packets \(bytes [1-9][0-9]*, packets 0, decodes [0-9]+\.[0-9]{2} s\)$)"_s)},
        {twoSeconds, QRegularExpression(uR"(^PASS  …2 s long \([12]\.[0-9]{2} s\), moved out of recordings/$)"_s)},
        {stampLine, QRegularExpression(uR"(^PASS  …so its row says capture_origin mic, tz \S+, captured_at then$)"_s)},
    };
    // Three lines go through a pattern and the rest must be equal. The pattern for the voice
    // note's length takes 1.00 to 2.99: "(1.98 s)" passes and "(0.99 s)" does not. The one for the
    // crashed meeting needs a byte count that does not start with 0, next to exactly 0 packets,
    // while the decoded seconds are free.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // Asked with contains() first, because value() gives a default QRegularExpression for an
        // unknown key, and an empty pattern matches any line: every ordinary comparison would then
        // pass.
        if (patterns.contains(expected.at(i)))
            EXPECT_TRUE(patterns.value(expected.at(i)).match(lines.at(i)).hasMatch()) << lines.at(i).toStdString();
        else
            EXPECT_EQ(lines.at(i), expected.at(i));
    }

    // The console shows the same lines behind the tag; the file holds them bare.
    const QString output = launch.output();
    // The line feed in the searched text closes the line, so a report line that is only the
    // beginning of a longer console line is not taken for it. Order and repeats are not looked at
    // here; the comparison with the expected list has dealt with those.
    for (const QString &line : lines)
        EXPECT_TRUE(output.contains(u"⬆️ [upload-queue-probe] "_s + line + u'\n')) << line.toStdString();
    EXPECT_FALSE(report.contains(u"[upload-queue-probe]"_s));
    // Hidden is added because entryList() leaves hidden entries out by default. The pattern is the
    // prefix that newRunFolder() gives its names, so a run folder left behind after the quit is
    // found whatever its UUID.
    EXPECT_TRUE(QDir(temporary).entryList({u"upload-queue-probe-*"_s}, QDir::AllEntries | QDir::Hidden).isEmpty())
        << "the run folder is removed";
}

// Launched in the pending-captures demo mode and signed in, the demo-backend section also drives the
// app's own queue: a temporary store, and a Retry through the offline backend that only re-schedules.
TEST(UploadQueueProbeRunTest, InDemoModeSignedInChecksTheAppsOwnQueue)
{
    // The same id goes into the stored session and into the scripted user reply, so the account
    // the app restores and the one the backend confirms agree.
    const char *const userId = "4f1c2d3e-0000-4000-8000-00000000be70";
    // Declared before the launch on purpose: locals are destroyed in reverse order, so the app's
    // side is torn down first and the backend it talks to is there for as long as the launch is.
    BackendDouble signedIn;
    signedIn.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "probe@example.test"}}));
    signedIn.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, nlohmann::ordered_json::array()));
    AppLaunch launch(AppLaunch::Display::Offscreen);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    // Has to come before start(): the app is to find the session and the backend's address when it
    // launches, or it would run signed out and the section would skip the Retry on its own queue.
    launch.useBackend(signedIn.url(), storedSession(userId));
    QDir().mkpath(launch.homeFile(u"tmp"_s));
    ASSERT_TRUE(launch.start({u"--probe-upload-queue"_s, u"--demo-pending-captures"_s})) << launch.problem().toStdString();
    ASSERT_NO_FATAL_FAILURE(expectReportThenQuit(launch));

    const QString report = AppLaunch::contents(launch.snapshot(u"upload-queue.txt"_s));
    const QStringList lines = report.split(u'\n');
    EXPECT_EQ(lines.last(), u"RESULT PASS"_s) << report.toStdString();
    const qsizetype header = lines.indexOf(u"— G: demo backend"_s);
    ASSERT_GE(header, 0) << report.toStdString();
    // Pins the section to its header and four lines, which also makes header + 1 to header + 4
    // valid indexes below. If the next section's header is absent, indexOf() gives -1 and the
    // comparison fails, because header is at least 0 by now.
    ASSERT_EQ(lines.indexOf(u"— I: the note deleted on another device"_s), header + 5) << report.toStdString();
    EXPECT_EQ(lines.at(header + 1), u"PASS  the offline backend: nothing sent, the capture waits"_s);
    EXPECT_EQ(lines.at(header + 2), u"PASS  Retry only re-schedules it (attempts 2, next in ~5 min, audio kept)"_s);
    const QRegularExpression temporaryStore(
        uR"(^PASS  demo mode: the app's queue uses a temp store \((quorvel-demo-pending-[0-9a-f-]{36})\)$)"_s);
    // The 36 characters are the length of a UUID written without braces: 32 hex digits and 4
    // dashes. The inner parentheses capture the folder's bare name, which is used below to look
    // for that very folder.
    const QRegularExpressionMatch store = temporaryStore.match(lines.at(header + 3));
    // Fatal, because without a match captured(1) is empty and the path tested below would be the
    // temporary folder itself, which does exist; the failure would then point at the wrong thing.
    ASSERT_TRUE(store.hasMatch()) << lines.at(header + 3).toStdString();
    // The text in the parentheses is the error recorded for the attempt, and its wording is left
    // open, but it cannot be empty because of ".+". The next check rules out the one wording that
    // would mean no error was recorded at all.
    EXPECT_TRUE(QRegularExpression(uR"(^PASS  demo mode: Retry on the app's queue re-schedules, nothing sent \(.+\)$)"_s)
                    .match(lines.at(header + 4))
                    .hasMatch())
        << lines.at(header + 4).toStdString();
    EXPECT_FALSE(lines.at(header + 4).endsWith(u"(no error)"_s));

    // In this run's temporary folder, and gone with the run.
    EXPECT_FALSE(QDir(launch.homeFile(u"tmp/"_s + store.captured(1))).exists());
    // Goes beyond the check on the one reported name: any folder with the demo prefix counts, so a
    // second store made during the run and never reported would show up here.
    EXPECT_TRUE(QDir(launch.homeFile(u"tmp"_s)).entryList({u"quorvel-demo-pending-*"_s}, QDir::Dirs).isEmpty());
    // The account's own pending folder never sees the probe's captures.
    EXPECT_TRUE(QDir(launch.dataFolder() + u"/pending"_s).entryList(QDir::Files).isEmpty());
}
