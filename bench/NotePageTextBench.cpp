// The first frame of a note page whose text has 3,000 paragraphs (a two-hour transcript): the window is
// created, laid out and drawn once. Only the paragraphs in view are built, so it stays within a frame
// budget however long the text is.
#include "BudgetReporter.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

// The app's QML modules are static plugins: pulled in here, as the app's own window loader does.
#include "app/QmlModulePlugins.h"

namespace {

constexpr int kParagraphs = 3000;
constexpr double kBudgetMilliseconds = 50;

// The text alias lets the benchmark hand the transcript to the inner item from outside. The
// column's height feeds contentHeight, so the page scrolls over the whole text while the item is
// told through viewport which Flickable it sits in.
const QByteArray pageQml = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 700
    height: 800
    property alias text: pageText.text
    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.height
        Column {
            id: column
            width: page.width
            spacing: 16
            Label { text: "Weekly planning — transcript"; font.pixelSize: 24 }
            MacNotePageText {
                id: pageText
                width: parent.width
                height: implicitHeight
                viewport: page
                reflow: true
            }
        }
    }
}
)";

QString transcript()
{
    // Speakers cycle through 1 to 4: index 5 gives "Speaker 2" and "item 5". The blank line put
    // between entries by the join is what separates paragraphs.
    QStringList paragraphs;
    for (int index = 0; index < kParagraphs; ++index)
        paragraphs << QStringLiteral("Speaker %1: we went through item %2 of the plan, agreed on the next steps and "
                                     "noted who follows up before Friday's review.")
                          .arg(index % 4 + 1)
                          .arg(index);
    return paragraphs.join(QStringLiteral("\n\n"));
}

void firstFrameOfALongPage(benchmark::State &state)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Loaded once, before the loop, so the timed part starts at creating the objects and not at
    // loading the page's source and imports.
    QQmlComponent component(&engine);
    component.setData(pageQml, QUrl::fromLocalFile(QStringLiteral("/NotePageTextBench/Page.qml")));
    if (!QTest::qWaitFor([&] { return !component.isLoading(); }, 30000)) {
        state.SkipWithError("the page was still loading after 30 s");
        return;
    }
    if (!component.isReady()) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    const QString text = transcript();
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        // Passing the text as an initial property sets it before creation completes, so the page
        // isn't first built empty. A failed creation gives null, which the cast below passes on to
        // the window check. The pointer destroys the window at the end of each iteration.
        std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("text"), text}}));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        if (!window) {
            state.SkipWithError("the page is not a window");
            return;
        }
        bool drawn = false;
        // With the window as context, the lambda runs on the window's thread even if the render
        // loop emits the signal from another. qWaitFor turns the event loop, which lets the frame
        // be drawn and the flag be set.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
        window->show();
        if (!QTest::qWaitFor([&] { return drawn; }, 30000)) {
            state.SkipWithError("no frame was drawn");
            return;
        }
        // Taken before close(), so closing and destroying the window aren't counted. The benchmark
        // library wants seconds: 50,000,000 ns becomes 0.05.
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        window->close();
    }
}
// Manual time makes the library use the value set in the loop. It also ends the benchmark's name,
// which main must spell exactly to find the result.
BENCHMARK(firstFrameOfALongPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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
    const double frame = reporter.seconds("firstFrameOfALongPage/iterations:20/manual_time") * 1e3;
    // A negative figure means there is nothing to report, as when a filter left this benchmark
    // out.
    if (frame < 0)
        return 0;
    std::printf("\nFirst frame of a note page with %d paragraphs: %.1f ms, %.2f of the %.0f ms budget\n", kParagraphs,
                frame, frame / kBudgetMilliseconds, kBudgetMilliseconds);
    return 0;
}
