// Switching a note page to its Transcript tab when the note holds 80,000 characters of transcript: the
// tab's loader builds the text (its paragraphs cut at sentence ends, only those in view laid out) and the
// window draws the next frame. The first switch cuts only the text's beginning and shows it (the whole
// cut, made on the pool, follows after that frame); every later one finds the whole text cut.
#include "BudgetReporter.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

#include "app/QmlModulePlugins.h"

namespace {

constexpr int kCharacters = 80000;
constexpr double kBudgetMilliseconds = 16;

// The note page's column as the page builds it: a tab loader inside the page's scroll view.
const QByteArray pageQml = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 800
    height: 720
    property string text
    property string tab: "summary"
    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.height
        Column {
            id: column
            width: page.width - 80
            x: 40
            spacing: 16
            Label { text: "Weekly planning"; font.pixelSize: 28 }
            Loader {
                width: parent.width
                sourceComponent: tab === "summary" ? summary : transcript
            }
        }
    }
    Component {
        id: summary
        Label { text: "We agreed on the plan."; wrapMode: Text.Wrap }
    }
    Component {
        id: transcript
        MacNotePageText { text: root.text; reflow: true; viewport: page }
    }
    id: root
}
)";

// Spoken sentences without paragraph breaks, as a transcription returns them.
QString transcript()
{
    QString text;
    for (int index = 0; text.size() < kCharacters; ++index)
        text += QStringLiteral("So for item %1 we agreed that Dana follows up with the vendor before Friday, and "
                               "the budget stays where it is until the review. ")
                    .arg(index);
    text.truncate(kCharacters);
    return text;
}

bool drawNextFrame(QQuickWindow *window)
{
    bool drawn = false;
    const QMetaObject::Connection done = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
    window->update();
    const bool ok = QTest::qWaitFor([&] { return drawn; }, 30000);
    QObject::disconnect(done);
    return ok;
}

// The interface thread's own processor time so far: steadier than the wall clock on a busy machine.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct SwitchCost
{
    double wall = -1;
    double thread = -1;
};

// One switch to the Transcript tab and the frame that shows it.
SwitchCost showTheTranscriptTab(QQuickWindow *window)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const double threadStart = threadMilliseconds();
    window->setProperty("tab", QStringLiteral("transcript"));
    if (!drawNextFrame(window))
        return {};
    return {double(elapsed.nsecsElapsed()) / 1e6, threadMilliseconds() - threadStart};
}

double firstSwitchMilliseconds = -1;
double firstSwitchThreadMilliseconds = -1;
std::vector<double> switchThreadMilliseconds;

void switchToTheTranscriptTab(benchmark::State &state)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(pageQml, QUrl::fromLocalFile(QStringLiteral("/TranscriptTabSwitchBench/Page.qml")));
    QTest::qWaitFor([&] { return !component.isLoading(); }, 30000);
    if (!component.isReady()) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("text"), transcript()}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        state.SkipWithError("the page is not a window");
        return;
    }
    bool firstFrame = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { firstFrame = true; });
    window->show();
    if (!QTest::qWaitFor([&] { return firstFrame; }, 30000)) {
        state.SkipWithError("no frame was drawn");
        return;
    }
    for (auto _ : state) {
        const SwitchCost cost = showTheTranscriptTab(window);
        if (cost.wall < 0) {
            state.SkipWithError("no frame was drawn");
            return;
        }
        if (firstSwitchMilliseconds < 0) {
            firstSwitchMilliseconds = cost.wall;
            firstSwitchThreadMilliseconds = cost.thread;
        } else {
            switchThreadMilliseconds.push_back(cost.thread);
        }
        state.SetIterationTime(cost.wall / 1e3);
        state.PauseTiming();
        window->setProperty("tab", QStringLiteral("summary"));
        drawNextFrame(window);
        state.ResumeTiming();
    }
}
BENCHMARK(switchToTheTranscriptTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double mean = reporter.seconds("switchToTheTranscriptTab/iterations:30/manual_time") * 1e3;
    if (mean < 0)
        return 0;
    std::printf("\nSwitching to the Transcript tab of a %d-character note: %.1f ms on average, %.1f ms the first time "
                "(its beginning is cut then); %.2f of the %.0f ms budget\n",
                kCharacters, mean, firstSwitchMilliseconds, mean / kBudgetMilliseconds, kBudgetMilliseconds);
    if (!switchThreadMilliseconds.empty())
        std::printf("  the interface thread's processor time: %.1f ms the first time, %.1f ms on average after it\n",
                    firstSwitchThreadMilliseconds,
                    std::accumulate(switchThreadMilliseconds.cbegin(), switchThreadMilliseconds.cend(), 0.0)
                        / double(switchThreadMilliseconds.size()));
    return 0;
}
