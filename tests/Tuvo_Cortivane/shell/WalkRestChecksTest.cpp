// The walk's rest check over small windows: live input or output is what the app marks with `LiveDisplay`, seen
// wherever the window holds it, in a plain `Window` as in an `ApplicationWindow`, and a window showing it is held
// to the marker's frame ceiling rather than passed over.
#include "../notes/NoteViewHost.h"
#include "EventWait.h"
#include "WalkRest.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>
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
        walk::WalkRest rest(4, 100, 100);
        rest.begin({window});
        const QDeadlineTimer counted(1500);
        waitUntil([&] { return counted.hasExpired(); }, 3000);
        QStringList faults;
        const QString said = rest.end(&faults);
        EXPECT_EQ(!faults.isEmpty(), row.fault) << said.toStdString() << " | " << faults.join(u" | ").toStdString();
    }
}

} // namespace
} // namespace quorvel::test
