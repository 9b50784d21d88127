// The note page as the user opens it: the real `ChatDetailView` over its view state and page model, with its
// top bar, share and more menus, tab strip, actions pill and composer, for an 80,000-character voice note and a
// two-hour meeting (1,166 speaker turns, about 60,000 words). Each run opens the page on its Summary tab and
// times the first switch to its Transcript tab to the frame that shows it (the interface thread's own time and
// the wall clock), then a later switch; the meeting's transcript is then shown ten times more, and the
// process's memory after each showing and the rows built at most are reported.
#include "BudgetReporter.h"
#include "PageFrames.h"

#include "notes/page/ChatDetailViewModel.h"
#include "notes/page/ChatDetailViewState.h"
#include "notes/page/MacExtrasInFlight.h"
#include "notes/page/MacMeetingModel.h"
#include "assistant/MacEntryActionsModel.h"
#include "assistant/MacTuvoActionsBackend.h"

#include "analytics/AnalyticsService.h"
#include "audio/ScriptedAudioPlayer.h"
#include "editing/EntryEditService.h"
#include "editing/EntryManualEditService.h"
#include "meetings/MeetingMetadata.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/Clock.h"
#include "support/ExitWork.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"
#include "tasks/TaskStore.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/QmlModulePlugins.h"

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// The constants size the test data, but main's labels spell out 80,000 characters and 1,166 turns
// as plain text, so a change here needs the same change there.
constexpr int kCharacters = 80000;
constexpr int kTurns = 1166;
constexpr int kShowings = 10;
constexpr double kBudgetMilliseconds = 16;
constexpr double kMemoryBudgetMegabytes = 50;

// One user owns the notes, is signed in to both in-memory stores and is the page's current user,
// so the page opens a note of the user's own.
const QUuid owner = QUuid::fromString(u"2b5a1c9e-0000-4000-8000-0000000000ab"_s);

// Spoken sentences without paragraph breaks, as a transcription returns them.
QString spokenText(int characters)
{
    // The loop adds whole numbered passages until the text is long enough, then the cut brings it
    // to the exact count, possibly in mid-word. For zero characters the loop does not run and the
    // text is empty.
    QString text;
    for (int index = 0; text.size() < characters; ++index)
        text += u"So for item %1 we agreed that Dana follows up with the vendor before Friday, and "
                "the budget stays where it is until the review. "_s.arg(index);
    text.truncate(characters);
    return text;
}

JournalEntry note(EntrySourceType source, QString text)
{
    // Each call draws a new id, so a benchmark that builds its note once uses the same id for all
    // of its runs.
    JournalEntry entry;
    entry.id = QUuid::createUuid();
    entry.userId = owner.toString(QUuid::WithoutBraces);
    entry.title = source == EntrySourceType::meeting ? u"Quarterly planning"_s : u"Walk and talk"_s;
    entry.rawContent = text;
    entry.allRawContent = {text};
    entry.aiSummary = u"Dana follows up with the vendor; the budget holds until the review."_s;
    entry.sourceType = source;
    entry.processingStatus = ProcessingStatus::completed;
    entry.audioURL = u"user/recording.m4a"_s;
    entry.audioDuration = 7200;
    entry.timestamp = entry.createdAt = entry.updatedAt = QDateTime::currentDateTimeUtc().addDays(-1);
    return JournalEntry::make(entry);
}

// Two hours of talk in turns of about 51 words, four speakers in turn.
MeetingMetadata twoHourMeeting()
{
    MeetingMetadata metadata;
    QList<SpeakerSegment> turns;
    const QStringList speakers{u"Dana Reyes"_s, u"Sam Okafor"_s, u"Lee Chen"_s, u"Robin Ash"_s};
    // Whole-number division gives 6,174 ms a turn. Turn 0 runs from 0 to 5,674 and turn 1 starts
    // at 6,174, which leaves half a second between turns; the last turn ends at 7,198,384 ms, just
    // inside the two hours.
    const qint64 turnMs = 7'200'000 / kTurns;
    for (int n = 0; n < kTurns; ++n) {
        // The sentence numbers run on from turn to turn, so turn 2 holds points 6, 7 and 8 and no
        // two turns have the same text.
        QString words;
        for (int sentence = 0; sentence < 3; ++sentence)
            words += u"On point %1 we keep the budget where it is and Dana follows up with the vendor before the review. "_s
                         .arg(n * 3 + sentence);
        turns.append(SpeakerSegment{speakers.at(n % speakers.size()), n * turnMs, (n + 1) * turnMs - 500, words.trimmed()});
    }
    metadata.speakerSegments = turns;
    metadata.recordingURL = u"user/meeting.m4a"_s;
    metadata.durationSeconds = 7200;
    return metadata;
}

// A free coroutine that takes its answer by value keeps its own copy in the coroutine frame. A
// lambda coroutine with captures would read them from the lambda object, which may be gone when
// the coroutine resumes.
QCoro::Task<std::optional<MeetingMetadata>> metadataAnswer(std::optional<MeetingMetadata> metadata)
{
    co_return metadata;
}
QCoro::Task<QList<ActionItemProposal>> noProposals()
{
    co_return QList<ActionItemProposal>{};
}
QCoro::Task<QList<Project>> noProjects()
{
    co_return QList<Project>{};
}
QCoro::Task<std::optional<JournalEntry>> noEntry()
{
    co_return std::nullopt;
}
QCoro::Task<std::optional<PublicShareService::ShareLinkInfo>> noShare()
{
    co_return std::nullopt;
}
// Turns a stored path into a local address without touching the disk: "user/recording.m4a" becomes
// /tmp/user/recording.m4a.
QCoro::Task<QUrl> localAddress(QString path)
{
    co_return QUrl::fromLocalFile(u"/tmp/"_s + path);
}
QCoro::Task<QList<EntryCollaborator>> noCollaborators()
{
    co_return QList<EntryCollaborator>{};
}

// The assistant's strip with nothing to offer.
class QuietActions final : public MacTuvoActionsBackend
{
public:
    QCoro::Task<QList<TuvoAction>> fetchActions(QUuid) override { co_return QList<TuvoAction>{}; }
    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QDateTime) override { co_return QList<TuvoAction>{}; }
    QCoro::Task<> approve(QUuid) override { co_return; }
    QCoro::Task<> approveAll(QUuid) override { co_return; }
    QCoro::Task<> skip(QUuid) override { co_return; }
    QCoro::Task<UndoOutcome> undo(QUuid) override { co_return UndoOutcome{}; }
    QCoro::Task<> markTaskDone(QUuid) override { co_return; }
    QCoro::Task<> snoozeTask(QUuid, qint64) override { co_return; }
    // The feature reports itself as switched on, so the strip is empty because the lists above are
    // empty and not because it is turned off.
    QCoro::Task<bool> fetchEnabled() override { co_return true; }
    QCoro::Task<> setEnabled(bool) override { co_return; }
    QCoro::Task<> markHandoffReviewed(QUuid) override { co_return; }
};

// The view state is a required property, so creation fails unless it is supplied under the name
// hostState, as openPage does. The fixed window size also bounds how many transcript rows fit on
// the screen at once.
const QByteArray pageQml = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 1000
    height: 720
    visible: false
    required property ChatDetailViewState hostState
    ChatDetailView { anchors.fill: parent; viewState: hostState }
}
)";
const QUrl pageUrl = QUrl::fromLocalFile(u"/TranscriptTabSwitchBench/Page.qml"_s);

// The services a note page reaches, in memory, for the whole run.
struct Services
{
    // Members are built in the order they are declared, and the later ones take references to the
    // clock, the id source and the stores, so those must stay above them. Destruction runs the
    // other way, so the engine goes before the services.
    Clock &clock = Clock::system();
    SequentialUuidSource uuids;
    InMemoryEntryDataStore entries{clock, uuids};
    EntryManualEditService manualEdits{EntryManualEditService::Collaborators{entries, clock, uuids}};
    EntryEditService edits{EntryEditService::Collaborators{entries, clock}};
    NotificationCenter notifications;
    MacExtrasInFlight extras;
    InMemoryTaskDataStore taskData{clock};
    InMemoryAnalyticsService analytics;
    TaskStore tasks{TaskStore::Collaborators{taskData, clock, uuids, analytics, QTimeZone::utc()}};
    QuietActions actionsBackend;
    // The page's player over platform players that play nothing.
    ScriptedAudioPlayerFactory players;
    AccountChangeSource accounts;
    ExitWork exitWork{clock};
    QQmlEngine engine;

    Services()
    {
        entries.userId = owner;
        taskData.userId = owner;
        // Lets the engine find the QML modules that are compiled into the program as resources,
        // which the page's imports name.
        engine.addImportPath(u"qrc:/"_s);
    }
};
// Benchmarks are plain functions that receive nothing but the library's state, so they reach the
// services through this pointer. main sets it before the run, and openPage uses it without a
// check.
Services *services = nullptr;

// One open note page: its model, its view state and its window.
struct OpenPage
{
    std::shared_ptr<ChatDetailViewModel> model;
    std::unique_ptr<MacEntryActionsModel> strip;
    std::unique_ptr<ChatDetailViewState> state;
    pageframes::ShownPage shown;

    ~OpenPage()
    {
        // The window goes first, while the page it shows still exists.
        shown.root.reset();
        state.reset();
        // Objects released with deleteLater wait for the event loop. Sending those events here
        // frees them before the next page opens or the memory is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Builds a page over the shared services and returns it when it has settled. If the window cannot
// be made, the page comes back with a null window and the reason in shown.error, so callers must
// test the window before using it.
std::unique_ptr<OpenPage> openPage(const JournalEntry &entry, std::optional<MeetingMetadata> meeting)
{
    Services &s = *services;
    auto page = std::make_unique<OpenPage>();
    // The note is in the store before the model exists, so an edit service that looks it up by id
    // can find it.
    s.entries.entries.insert(entry.id, entry);
    page->strip = std::make_unique<MacEntryActionsModel>(
        entry.id, MacEntryActionsModel::Collaborators{&s.actionsBackend, &s.tasks, &s.notifications, &s.clock, u"UTC"_s});
    ChatDetailViewModel::Collaborators parts;
    parts.manualEdits = &s.manualEdits;
    parts.edits = &s.edits;
    parts.tuvoActions = page->strip.get();
    parts.clock = &s.clock;
    parts.notifications = &s.notifications;
    parts.extrasInFlight = &s.extras;
    parts.currentUserId = [] { return std::optional<QUuid>(owner); };
    parts.sharedWithMe = [] { return QList<SharedEntry>{}; };
    parts.player = MacNotePlayer::Collaborators{[](QString path) { return localAddress(std::move(path)); }, &s.clock,
                                                &s.players, &s.accounts, true};
    parts.backend.fetchProjects = [] { return noProjects(); };
    // The backend answers that it has no newer note, so the page keeps the entry it was created
    // with.
    parts.backend.fetchEntryIfPresent = [](QUuid) { return noEntry(); };
    parts.backend.currentShare = [](QUuid) { return noShare(); };
    parts.backend.entryCollaborators = [](QUuid) { return noCollaborators(); };
    page->model = ChatDetailViewModel::create(entry, std::move(parts));

    ChatDetailViewState::Collaborators viewParts;
    viewParts.taskStore = &s.tasks;
    viewParts.clock = &s.clock;
    viewParts.notifications = &s.notifications;
    viewParts.extrasInFlight = &s.extras;
    viewParts.exitWork = &s.exitWork;
    viewParts.fetchEntry = [](QUuid) { return noEntry(); };
    MacMeetingModel::Collaborators meetingParts;
    // The lambda holds its own copy of the meeting, because it outlives this call's parameter. For
    // a voice note it answers with no metadata.
    meetingParts.fetchMetadata = [meeting](QUuid) { return metadataAnswer(meeting); };
    meetingParts.fetchProposals = [](QUuid) { return noProposals(); };
    meetingParts.clock = &s.clock;
    viewParts.meeting = meetingParts;
    page->state = std::make_unique<ChatDetailViewState>(viewParts);
    page->state->initWithModel(page->model);

    // The window gets a bare pointer to the view state while OpenPage keeps the ownership, which
    // is why the destructor drops the window first.
    page->shown = pageframes::showPage(s.engine, pageQml, pageUrl, {{u"hostState"_s, QVariant::fromValue(page->state.get())}});
    if (!page->shown.window)
        return page;
    // Settled: the meeting's turns arrived, the strip asked its actions, a second frame drawn.
    if (meeting)
        (void)QTest::qWaitFor([&] { return page->state->meeting()->metadata().has_value(); }, 30000);
    // This wait keeps the event loop running, so work queued by the opening is done here and does
    // not fall into the first timed switch.
    QTest::qWait(200);
    pageframes::frameCostAfter(page->shown.window, [] {});
    return page;
}

void selectTab(OpenPage &page, MacNoteTab tab)
{
    // The tab is changed through the model and not by a simulated click, so input handling is not
    // part of the figures.
    page.model->setSelectedTab(tab);
}

// The rows of the meeting's transcript built now.
int transcriptRowsBuilt(QQuickItem *item)
{
    // Walks the visual tree and counts items whose object name starts with the prefix, hidden ones
    // included. The names in the QML must keep this prefix, or the count falls to zero.
    int rows = item->objectName().startsWith(u"transcriptRow"_s) ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        rows += transcriptRowsBuilt(child);
    return rows;
}

struct Switches
{
    // Times in milliseconds, one element a run in each list, so the same index means the same run.
    // They outlive the benchmark because main prints them after the library's own report, and
    // repetitions of a benchmark add to the same lists.
    std::vector<double> firstWork;
    std::vector<double> firstWall;
    std::vector<double> laterWork;
    std::vector<double> summaryWork;
};
Switches voiceSwitches;
Switches meetingSwitches;

void switchOnce(benchmark::State &state, const JournalEntry &entry, std::optional<MeetingMetadata> meeting, Switches &out)
{
    for (auto _ : state) {
        // Opening the page is setup. The time reported is the one handed over by SetIterationTime,
        // and the pauses keep the setup out of the library's other clocks too.
        state.PauseTiming();
        std::unique_ptr<OpenPage> page = openPage(entry, meeting);
        if (!page->shown.window) {
            // Reporting the error does not leave the loop by itself, so the return is needed
            // before the missing window is used.
            state.SkipWithError(page->shown.error.toUtf8().constData());
            return;
        }
        state.ResumeTiming();
        const pageframes::FrameCost first =
            pageframes::frameCostAfter(page->shown.window, [&] { selectTab(*page, MacNoteTab::source()); });
        // A negative cost means that no frame came. The run stops before anything is stored, so
        // the averages and the worst values hold real frames.
        if (first.work < 0) {
            state.SkipWithError("no frame was drawn");
            return;
        }
        // The library expects seconds and the frame cost is in milliseconds, so 12 ms is passed as
        // 0.012.
        state.SetIterationTime(first.latency / 1e3);
        state.PauseTiming();
        out.firstWork.push_back(first.work);
        out.firstWall.push_back(first.latency);
        // Going back to Summary has to come before the later switch. In the other order the
        // Transcript tab would already be showing, and there would be no switch to time.
        out.summaryWork.push_back(
            pageframes::frameCostAfter(page->shown.window, [&] { selectTab(*page, MacNoteTab::summary()); }).work);
        out.laterWork.push_back(
            pageframes::frameCostAfter(page->shown.window, [&] { selectTab(*page, MacNoteTab::source()); }).work);
        // The page is closed while the timing is paused, and each run starts from a new page, so
        // the first switch is a first one every time.
        page.reset();
        state.ResumeTiming();
    }
}

void firstSwitchToTheVoiceNoteTranscript(benchmark::State &state)
{
    switchOnce(state, note(EntrySourceType::voice, spokenText(kCharacters)), std::nullopt, voiceSwitches);
}
// The iteration count is fixed because each run opens a whole page; five runs give five samples
// for the average and the worst.
BENCHMARK(firstSwitchToTheVoiceNoteTranscript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void firstSwitchToTheMeetingTranscript(benchmark::State &state)
{
    // The note's raw text is made from the words of the turns, so the note and its meeting data
    // say the same thing.
    const MeetingMetadata meeting = twoHourMeeting();
    QStringList words;
    for (const SpeakerSegment &turn : *meeting.speakerSegments)
        words.append(turn.text);
    switchOnce(state, note(EntrySourceType::meeting, words.join(u' ')), meeting, meetingSwitches);
}
BENCHMARK(firstSwitchToTheMeetingTranscript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Ten showings of the meeting's transcript, back to its Summary between them, and what stays afterwards.
struct Showings
{
    // One reading for each showing, taken back on the Summary tab, so the first and last elements
    // give the growth.
    std::vector<double> megabytes;
    int mostRows = 0;
    // Stays at -1 until the page has been closed and the memory read.
    double afterLeaving = -1;
};
Showings showings;

void showTheMeetingTranscriptTenTimes(benchmark::State &state)
{
    const MeetingMetadata meeting = twoHourMeeting();
    // The raw text is kept short here, because the transcript's rows come from the meeting's
    // turns.
    const JournalEntry entry = note(EntrySourceType::meeting, u"Two hours of talk."_s);
    for (auto _ : state) {
        // Opening the page and the waits below count in the library's time for this benchmark. The
        // figures that matter are the ones kept in showings.
        std::unique_ptr<OpenPage> page = openPage(entry, meeting);
        if (!page->shown.window) {
            state.SkipWithError(page->shown.error.toUtf8().constData());
            return;
        }
        for (int showing = 0; showing < kShowings; ++showing) {
            pageframes::frameCostAfter(page->shown.window, [&] { selectTab(*page, MacNoteTab::source()); });
            QTest::qWait(100);
            // The rows are counted while the transcript is still on show, after a wait that lets
            // it finish building, and the largest count of the ten is kept.
            showings.mostRows = std::max(showings.mostRows, transcriptRowsBuilt(page->shown.window->contentItem()));
            pageframes::frameCostAfter(page->shown.window, [&] { selectTab(*page, MacNoteTab::summary()); });
            // Items given up by the tab change are freed before the reading, so memory that is
            // merely waiting for deletion is not taken for growth.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(100);
            showings.megabytes.push_back(pageframes::residentMegabytes());
        }
        page.reset();
        QTest::qWait(100);
        showings.afterLeaving = pageframes::residentMegabytes();
    }
}
BENCHMARK(showTheMeetingTranscriptTenTimes)->Unit(benchmark::kMillisecond)->Iterations(1);

void printSwitches(const char *what, const Switches &switches)
{
    // Nothing was recorded if the benchmark was filtered out on the command line or stopped at its
    // first run, and then no line is printed.
    if (switches.firstWork.empty())
        return;
    const pageframes::Spread work = pageframes::spreadOf(switches.firstWork);
    const pageframes::Spread wall = pageframes::spreadOf(switches.firstWall);
    const pageframes::Spread later = pageframes::spreadOf(switches.laterWork);
    const pageframes::Spread summary = pageframes::spreadOf(switches.summaryWork);
    // The verdict follows the worst run and not the average: a mean of 12 ms with one run at 17 ms
    // is printed as OVER the 16 ms budget.
    std::printf("First switch to the Transcript tab of %s: the interface thread %.1f ms on average, %.1f ms at worst "
                "(%s the %.0f ms budget); %.1f ms to the frame on the wall clock (worst %.1f); a later switch %.1f ms; "
                "back to its Summary %.1f ms (worst %.1f)\n",
                what, work.mean, work.worst, work.worst <= kBudgetMilliseconds ? "within" : "OVER", kBudgetMilliseconds,
                wall.mean, wall.worst, later.mean, summary.mean, summary.worst);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform when the application object is created, so the default must be set
    // before that. A platform already chosen in the environment is left alone, for instance to
    // watch the page on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Declared after the application, so the engine and the services are destroyed while the
    // application still exists.
    Services running;
    services = &running;
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    printSwitches("an 80,000-character voice note", voiceSwitches);
    printSwitches("a two-hour meeting (1,166 turns)", meetingSwitches);
    if (!showings.megabytes.empty()) {
        // Growth is counted from the first showing, so the one-time cost of building the
        // transcript is left out. From 210 MB to 235 MB prints as +25.0 MB, within the budget; a
        // fall in memory also counts as within.
        const double growth = showings.megabytes.back() - showings.megabytes.front();
        std::printf("Ten showings of the meeting's transcript: %.0f MB after the first, %.0f MB after the tenth (%+.1f MB, "
                    "%s the %.0f MB budget); %.0f MB once the note is left; at most %d rows built of %d\n",
                    showings.megabytes.front(), showings.megabytes.back(), growth,
                    growth <= kMemoryBudgetMegabytes ? "within" : "OVER", kMemoryBudgetMegabytes, showings.afterLeaving,
                    showings.mostRows, kTurns);
    }
    services = nullptr;
    // The verdicts are text in the output; the exit code is 0 whether or not a budget was met.
    return 0;
}
