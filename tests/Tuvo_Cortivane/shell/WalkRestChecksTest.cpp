// The walk's rest check over small windows: live input (a capture's wave bars) is seen wherever the window holds
// it, in a plain `Window` as in an `ApplicationWindow`; a change the app makes by itself during the count draws its
// transition and is passed over once the window rested, while a window that keeps drawing is a fault.
#include "../notes/NoteViewHost.h"
#include "WalkFrameCauses.h"
#include "WalkRest.h"

#include "EventWait.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(WalkRestChecksTest, WaveBarsAreLiveInputInEveryKindOfWindow)
{
    for (const char *kind : {"Window", "ApplicationWindow"}) {
        SCOPED_TRACE(kind);
        for (const bool shown : {true, false}) {
            QTemporaryDir folder;
            QmlHarness harness;
            const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\nimport TuvoCortivane\nimport TuvoCortivane.Recorder\n") + kind
                + QByteArrayLiteral(" {\n    width: 200; height: 100; visible: true\n    Row { CaptureWaveBars { visible: ")
                + (shown ? "true" : "false") + QByteArrayLiteral("; level: 0.5 } }\n}\n");
            QQuickWindow *window = loadNoteViewHost(harness, folder, qml);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(walk::WalkRest::showsLiveInput({window}), shown) << (shown ? "shown bars not seen" : "hidden bars seen");
        }
    }
}

// One rest as the walk takes it: a count of a second, and when that found a window drawing, a wait until it drew
// nothing for half a second (at most `quietCeilingMs`) and a second count.
struct RestTaken
{
    QStringList lines;
    QStringList faults;
};

RestTaken takeRest(walk::WalkRest &rest, QQuickWindow *window, int quietCeilingMs)
{
    RestTaken taken;
    const auto countASecond = [&] {
        rest.begin({window});
        const QDeadlineTimer second(1000);
        waitUntil([&] { return second.hasExpired(); }, 3000);
        taken.lines.append(rest.end(&taken.faults));
    };
    countASecond();
    if (rest.secondLookDue()) {
        rest.begin({window});
        waitUntil([&] { return rest.quietFor(500); }, quietCeilingMs);
        countASecond();
    }
    return taken;
}

TEST(WalkRestChecksTest, AChangeThatEndsByItselfIsPassedOverAndAWindowThatKeepsDrawingIsAFault)
{
    struct Case
    {
        const char *name;
        // What draws during the first count: a widening eased once, a quarter of a second in, or a turn that loops.
        const char *scene;
        bool fault;
    };
    const Case cases[] = {
        {"a change that ends", "Rectangle { id: bar; width: 10; height: 10; color: \"red\"\n"
                               "  Behavior on width { NumberAnimation { duration: 900 } } }\n"
                               "Timer { interval: 250; running: true; onTriggered: bar.width = 180 }\n",
         false},
        {"a loop", "Rectangle { width: 10; height: 10; color: \"red\"\n"
                   "  RotationAnimation on rotation { from: 0; to: 360; duration: 700; loops: Animation.Infinite } }\n",
         true},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QTemporaryDir folder;
        QmlHarness harness;
        const QByteArray qml = QByteArrayLiteral("import QtQuick\nWindow {\n    width: 200; height: 100; visible: true\n")
            + each.scene + "}\n";
        QQuickWindow *window = loadNoteViewHost(harness, folder, qml);
        ASSERT_NE(window, nullptr);
        // The processor share and the wakes are not what is judged here.
        walk::WalkRest rest(4, 1000.0, 1000);
        const RestTaken taken = takeRest(rest, window, 3000);
        EXPECT_EQ(!taken.faults.isEmpty(), each.fault) << taken.lines.join(u'\n').toStdString() << "\n"
                                                       << taken.faults.join(u'\n').toStdString();
        EXPECT_EQ(taken.lines.size(), 2) << "no second look: " << taken.lines.join(u'\n').toStdString();
    }
}

TEST(WalkRestChecksTest, WhyAWindowDrewCountsEachRequestOnceAndSaysWhenAnotherWindowCameAndWent)
{
    QTemporaryDir folder;
    QmlHarness harness;
    const QByteArray qml = QByteArrayLiteral("import QtQuick\nWindow { width: 200; height: 100; visible: true }\n");
    QQuickWindow *window = loadNoteViewHost(harness, folder, qml);
    ASSERT_NE(window, nullptr);
    QQuickWindow other;
    other.setObjectName(QStringLiteral("otherWindow"));
    other.resize(50, 50);
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    ASSERT_TRUE(settleEvents());
    frames = 0;
    walk::WalkFrameCauses causes(window);
    for (int frame = 1; frame <= 3; ++frame) {
        window->update();
        ASSERT_TRUE(waitUntil([&] { return frames == frame; })) << "frame " << frame << " never came";
    }
    other.show();
    ASSERT_TRUE(waitUntil([&] { return other.isExposed(); }));
    other.hide();
    const QString said = causes.said();
    EXPECT_TRUE(said.contains(QStringLiteral("UpdateRequest×3"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("otherWindow shown at "))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("otherWindow hidden at "))) << said.toStdString();
}

} // namespace
} // namespace quorvel::test
