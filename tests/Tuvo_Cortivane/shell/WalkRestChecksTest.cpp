// The walk's rest check over small windows: live input or output is what the app marks with `LiveDisplay`, seen
// wherever the window holds it, in a plain `Window` as in an `ApplicationWindow`, and a window showing it is held
// to the marker's frame ceiling rather than passed over; a change the app makes by itself during the count draws
// its transition and is passed over once the window rested, while a window that keeps drawing is a fault.
#include "../notes/NoteViewHost.h"
#include "EventWait.h"
#include "WalkFrameCauses.h"
#include "WalkRest.h"
#include "WalkWakes.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QTimerEvent>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

QQuickWindow *loadHost(QmlHarness &harness, QTemporaryDir &folder, const char *kind, const QByteArray &body)
{
    const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\nimport TuvoCortivane\nimport TuvoCortivane.Components\n"
                                             "import TuvoCortivane.Recorder\n")
        + kind + QByteArrayLiteral(" {\n    width: 200; height: 100; visible: true\n    Row {\n        ") + body
        + QByteArrayLiteral("\n    }\n}\n");
    return loadNoteViewHost(harness, folder, qml);
}

TEST(WalkRestChecksTest, WhatTheAppMarksLiveIsLiveInputInEveryKindOfWindow)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        bool live;
    };
    const Case cases[] = {
        {"shown wave bars", "CaptureWaveBars { level: 0.5 }", true},
        {"hidden wave bars", "CaptureWaveBars { visible: false; level: 0.5 }", false},
        // A recording panel's meter is no wave bars: only the marker says it is live.
        {"a marked meter", "Rectangle { width: 20; height: 20; LiveDisplay.active: true }", true},
        {"a meter marked idle", "Rectangle { width: 20; height: 20; LiveDisplay.active: false }", false},
        {"a marked meter in a hidden row", "Item { visible: false; Rectangle { width: 20; height: 20; LiveDisplay.active: true } }", false},
        {"nothing marked", "Rectangle { width: 20; height: 20 }", false},
    };
    for (const char *kind : {"Window", "ApplicationWindow"}) {
        for (const Case &row : cases) {
            SCOPED_TRACE(std::string(kind) + ": " + row.name);
            QTemporaryDir folder;
            QmlHarness harness;
            QQuickWindow *window = loadHost(harness, folder, kind, row.body);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(walk::WalkRest::showsLiveInput({window}), row.live);
            EXPECT_EQ(walk::WalkRest::liveFramesCeiling(window), row.live ? 30 : 0);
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
        walk::WalkRest rest(4, 1000.0, 1000.0, 1000);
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

// A timer with neither a parent nor a name says nothing of whose it is: the walk names it by the calls that started
// it (its library takes over QTimer's starts); one with a parent or a name is named by those.
TEST(WalkRestChecksTest, AWakeOfATimerOfNobodyNamesWhereItWasStarted)
{
    QTimer orphan;
    orphan.setInterval(500);
    QObject owner;
    owner.setObjectName(QStringLiteral("owner"));
    QTimer owned(&owner);
    owned.setInterval(500);
    // A function of a library: the executable's own are not exported.
    void *const start[] = {reinterpret_cast<void *>(&qVersion)};
    walk::WalkWakes::tookTimerStart(&orphan, start, 1);
    QTimerEvent event(1);
    const QString orphanWake = walk::WalkWakes::wakeName(&orphan, &event);
    EXPECT_TRUE(orphanWake.startsWith(QStringLiteral("QTimer every 500 ms started in "))) << orphanWake.toStdString();
    EXPECT_TRUE(orphanWake.endsWith(QStringLiteral("qVersion"))) << orphanWake.toStdString();
    EXPECT_EQ(walk::WalkWakes::wakeName(&owned, &event), QStringLiteral("QTimer in QObject owner every 500 ms"));
}

TEST(WalkRestChecksTest, ARestOverALiveMeterHoldsItToTheMarkersCeiling)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        bool fault;
    };
    // A meter fed 20 levels a second passes; one eased between its levels draws every frame the window can.
    const Case cases[] = {
        {"a meter at its levels' pace",
         "Rectangle { id: meter; width: 20; height: 20; LiveDisplay.active: true\n"
         "    Timer { interval: 50; repeat: true; running: true; onTriggered: meter.opacity = meter.opacity === 1 ? 0.5 : 1 } }",
         false},
        {"a meter eased between its levels",
         "Rectangle { width: 20; height: 20; LiveDisplay.active: true\n"
         "    NumberAnimation on width { from: 10; to: 40; duration: 300; loops: Animation.Infinite } }",
         true},
        {"unmarked drawing at the levels' pace",
         "Rectangle { id: meter; width: 20; height: 20\n"
         "    Timer { interval: 50; repeat: true; running: true; onTriggered: meter.opacity = meter.opacity === 1 ? 0.5 : 1 } }",
         true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        QmlHarness harness;
        QQuickWindow *window = loadHost(harness, folder, "Window", row.body);
        ASSERT_NE(window, nullptr);
        walk::WalkRest rest(4, 100, 100, 1000);
        const RestTaken taken = takeRest(rest, window, 3000);
        EXPECT_EQ(!taken.faults.isEmpty(), row.fault) << taken.lines.join(u" | ").toStdString() << " | "
                                                      << taken.faults.join(u" | ").toStdString();
    }
}

} // namespace
} // namespace quorvel::test
