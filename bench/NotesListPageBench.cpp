// The notes list of a heavy user: 5,000 notes in the list's model (filled as the list takes in notes,
// with no backend), the real page and its state. Times the page from its creation to its first frame
// and each frame of a wheel's scroll down the list, and tells the memory the notes and the page take. Then
// the page left alone while its newest note is a voice note the backend is still transcribing: the frames it
// draws a second and the share of a core the process takes (budgets: 6 frames a second, 1 % of a core). Its
// spinner once turned at the display's rate (3,693 frames in 30 s and 135 % of a core in the app under Xvfb);
// on the spinners' beat the page draws 5.0 frames a second at 0.47 % of a core (`ci` build, 2 January).
// Budgets: the first frame within 1 s, each 120 px scroll step's frame within 16 ms of the interface thread's own
// time under the single-threaded render loop. The step frame (`ci` build, load 28–38) is 2.6–3.9 ms on average and
// 7.5–13.5 ms the worst of 300, down from 23–36 ms and 53–76 ms once a row stopped copying every note to find its
// own, rows were reused and their menus made on first use. In Release (GCC 12) on a quiet machine on 30 December:
// shown in 174–225 ms, steps 2.9 ms on average, 3.5–3.6 ms at the 95th percentile, 7.1–7.4 ms the worst.
#include "BudgetReporter.h"
#include "PageFrames.h"

#include "gateway/SupabaseService.h"
#include "notes/JournalEntry.h"
#include "notes/list/ChatsViewModel.h"
#include "notes/list/ChatsViewState.h"
#include "startup/RenderLoopChoice.h"
#include "support/NotificationCenter.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

#include "app/QmlModulePlugins.h"

using namespace quorvel;

namespace {

constexpr int kNotes = 5'000;
constexpr double kShownBudgetMilliseconds = 1000;
constexpr double kFrameBudgetMilliseconds = 16;
constexpr double kScrollStep = 120;

QUuid numbered(quint32 prefix, int n)
{
    return QUuid(prefix, 0, 0x4000, 0x80, 0, 0, 0, quint8(n >> 16), quint8(n >> 8), quint8(n), 0);
}

// A note an hour for 5,000 hours back, voice and typed in turn, each with a summary.
JournalEntry note(int n, const QDateTime &newest)
{
    JournalEntry entry;
    entry.id = numbered(0x40E50000, n);
    entry.userId = QStringLiteral("11111111-0000-4000-8000-000000000001");
    entry.title = QStringLiteral("Weekly planning %1").arg(n);
    entry.timestamp = newest.addSecs(-3600 * qint64(n));
    entry.createdAt = entry.timestamp;
    entry.updatedAt = entry.timestamp;
    entry.rawContent = QStringLiteral("So for item %1 we agreed that Dana follows up with the vendor before Friday, and "
                                      "the budget stays where it is until the review.")
                           .arg(n);
    entry.aiSummary = QStringLiteral("Dana follows up with the vendor; the budget holds until the review (%1).").arg(n);
    entry.processingStatus = ProcessingStatus::completed;
    entry.sourceType = n % 2 ? EntrySourceType::voice : EntrySourceType::text;
    return entry;
}

const QByteArray pageQml = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 900
    height: 600
    visible: false
    required property ChatsViewState hostState
    ChatsView { anchors.fill: parent; viewState: hostState }
}
)";
const QUrl pageUrl = QUrl::fromLocalFile(QStringLiteral("/NotesListPageBench/Page.qml"));

NotificationCenter *notices = nullptr;
double notesMegabytes = -1;
double pageMegabytes = -1;
double firstShownMilliseconds = -1;
std::vector<double> scrollFrames;
std::vector<double> scrollLatencies;
constexpr double kRestFramesBudget = 6;
constexpr double kRestShareBudget = 0.01;
constexpr int kRestMilliseconds = 3000;
double restFramesPerSecond = -1;
double restShare = -1;

// `processing`: the newest note is a voice note still being transcribed, begun a moment ago.
std::unique_ptr<ChatsViewState> filledState(bool processing = false)
{
    auto model = std::make_unique<ChatsViewModel>(ChatsViewModel::Collaborators{SupabaseService::shared()});
    const QDateTime newest = QDateTime::currentDateTimeUtc();
    const double before = pageframes::residentMegabytes();
    for (int n = kNotes - 1; n >= 0; --n) {
        JournalEntry entry = note(n, newest);
        if (processing && n == 0) {
            entry.title.reset();
            entry.aiSummary.reset();
            entry.rawContent = QStringLiteral("\U0001F3A4 Processing voice note...");
            entry.sourceType = EntrySourceType::voice;
            entry.processingStatus = ProcessingStatus::processing;
            entry.processingStep = ProcessingStep::transcribing;
        }
        model->prependEntry(entry);
    }
    if (notesMegabytes < 0)
        notesMegabytes = pageframes::residentMegabytes() - before;
    return std::make_unique<ChatsViewState>(std::move(model), *notices, QStringList());
}

void showTheNotesList(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ChatsViewState> chats = filledState();
        state.ResumeTiming();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        const double before = pageframes::residentMegabytes();
        pageframes::ShownPage page = pageframes::showPage(
            engine, pageQml, pageUrl, {{QStringLiteral("hostState"), QVariant::fromValue<QObject *>(chats.get())}});
        if (!page.error.isEmpty()) {
            state.SkipWithError(page.error.toUtf8().constData());
            return;
        }
        state.SetIterationTime(page.shownMilliseconds / 1e3);
        if (firstShownMilliseconds < 0) {
            firstShownMilliseconds = page.shownMilliseconds;
            pageMegabytes = pageframes::residentMegabytes() - before;
        }
        state.PauseTiming();
        page.root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(showTheNotesList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void scrollTheNotesList(benchmark::State &state)
{
    std::unique_ptr<ChatsViewState> chats = filledState();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    pageframes::ShownPage page = pageframes::showPage(
        engine, pageQml, pageUrl, {{QStringLiteral("hostState"), QVariant::fromValue<QObject *>(chats.get())}});
    QQuickItem *list = page.error.isEmpty() ? pageframes::findNamed(page.window->contentItem(), QStringLiteral("chatsList"))
                                            : nullptr;
    if (!list) {
        state.SkipWithError(page.error.isEmpty() ? "the page has no list" : page.error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        const pageframes::FrameCost frame = pageframes::scrollStep(page.window, list, kScrollStep);
        if (frame.work < 0) {
            state.SkipWithError("no frame was drawn");
            return;
        }
        scrollFrames.push_back(frame.work);
        scrollLatencies.push_back(frame.latency);
        state.SetIterationTime(frame.work / 1e3);
    }
}
BENCHMARK(scrollTheNotesList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

double processSeconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

// The page shown and left alone with a note in processing: a second to settle, then the frames and the
// process's time over three seconds.
void restWithANoteInProcessing(benchmark::State &state)
{
    std::unique_ptr<ChatsViewState> chats = filledState(true);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    pageframes::ShownPage page = pageframes::showPage(
        engine, pageQml, pageUrl, {{QStringLiteral("hostState"), QVariant::fromValue<QObject *>(chats.get())}});
    if (!page.error.isEmpty()) {
        state.SkipWithError(page.error.toUtf8().constData());
        return;
    }
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(page.window, &QQuickWindow::frameSwapped, page.window, [&frames] { ++frames; });
    QTest::qWait(1000);
    for (auto _ : state) {
        frames = 0;
        QElapsedTimer wall;
        wall.start();
        const double before = processSeconds();
        QTest::qWait(kRestMilliseconds);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        restFramesPerSecond = frames / seconds;
        restShare = (processSeconds() - before) / seconds;
        state.SetIterationTime(seconds);
    }
    QObject::disconnect(counting);
    state.counters["frames_a_second"] = restFramesPerSecond;
    state.counters["share_of_a_core"] = restShare;
}
BENCHMARK(restWithANoteInProcessing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The render loop the app picks for this computer's renderer: with the software renderers it is measured on,
    // frames are drawn on the interface thread, so its time for a frame is the frame's whole cost.
    quorvel::RenderLoopChoice::chooseFor(quorvel::RenderLoopChoice::rendererOfTrialContext());
    NotificationCenter notifications;
    notices = &notifications;

    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double shown = reporter.seconds("showTheNotesList/iterations:3/manual_time") * 1e3;
    const pageframes::Spread frames = pageframes::spreadOf(scrollFrames);
    const pageframes::Spread latencies = pageframes::spreadOf(scrollLatencies);
    std::printf("\nThe notes list over %d notes:\n", kNotes);
    if (shown >= 0)
        std::printf("  shown in %.0f ms on average, %.0f ms the first time; %.2f of the %.0f ms budget\n", shown,
                    firstShownMilliseconds, shown / kShownBudgetMilliseconds, kShownBudgetMilliseconds);
    if (!scrollFrames.empty())
        std::printf("  a scroll step of %.0f px: its frame takes the interface thread %.2f ms on average, %.2f ms at the "
                    "95th percentile, %.2f ms the worst of %zu; %.2f of the %.0f ms budget at the 95th percentile\n"
                    "  (on screen %.2f ms after the step on average, %.2f ms at the 95th percentile, waits for the "
                    "frame's turn included)\n",
                    kScrollStep, frames.mean, frames.p95, frames.worst, scrollFrames.size(),
                    frames.p95 / kFrameBudgetMilliseconds, kFrameBudgetMilliseconds, latencies.mean, latencies.p95);
    std::printf("  memory: %.1f MB for the notes in the list's model, %.1f MB more for the first page shown\n",
                notesMegabytes, pageMegabytes);
    if (restFramesPerSecond >= 0)
        std::printf("  left alone with a note in processing: %.1f frames a second (%.2f of the %.0f budget), %.2f %% of "
                    "a core (%.2f of the %.0f %% budget)\n",
                    restFramesPerSecond, restFramesPerSecond / kRestFramesBudget, kRestFramesBudget, restShare * 100,
                    restShare / kRestShareBudget, kRestShareBudget * 100);
    return 0;
}
