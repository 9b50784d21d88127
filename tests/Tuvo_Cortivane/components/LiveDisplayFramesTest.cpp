// Live level displays fed as a capture feeds them (a level every 50 ms): one frame per level at most while shown,
// none while hidden, and `LiveDisplay.live` says which.
#include "../notes/NoteViewHost.h"
#include "IdleFrames.h"

#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel::test {
namespace {

struct LiveDisplayCase
{
    const char *name;
    const char *module;
    // The display, bound to the host's `level` and `time`.
    const char *display;
};

const LiveDisplayCase liveDisplayCases[] = {
    {"CaptureWaveBars", "TuvoCortivane.Recorder", "CaptureWaveBars { objectName: \"display\"; level: host.level; time: host.time }"},
    {"TrialLevelBars", "TuvoCortivane.Onboarding", "TrialLevelBars { objectName: \"display\"; level: host.level }"},
};

// A capture publishes its level every 50 ms.
constexpr int levelEveryMs = 50;

TEST(LiveDisplayFramesTest, ALevelDisplayDrawsOneFramePerLevelWhileShownAndNoneWhileHidden)
{
    for (const LiveDisplayCase &row : liveDisplayCases) {
        for (const bool shown : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (shown ? " shown" : " hidden"));
            QTemporaryDir folder;
            QmlHarness harness;
            const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport TuvoCortivane\nimport TuvoCortivane.Components\nimport ")
                + row.module + QByteArrayLiteral("\nWindow {\n    id: host\n    width: 200; height: 80; visible: true\n"
                                                 "    property real level: 0\n    property real time: 0\n"
                                                 "    Item { visible: ")
                + (shown ? "true" : "false") + QByteArrayLiteral("; anchors.fill: parent\n        ") + row.display
                + QByteArrayLiteral("\n    }\n}\n");
            QQuickWindow *window = loadNoteViewHost(harness, folder, qml);
            ASSERT_NE(window, nullptr);
            QObject *display = harness.find(QStringLiteral("display"));
            ASSERT_NE(display, nullptr);
            int fed = 0;
            const double perSecond = framesWhileFed(
                window,
                [&] {
                    ++fed;
                    window->setProperty("level", 0.5 + 0.45 * std::sin(fed * 0.9));
                    window->setProperty("time", fed * levelEveryMs / 1000.0);
                },
                levelEveryMs, 2000);
            ASSERT_GE(perSecond, 0) << "the window never held still before the levels came";
            if (shown) {
                // 20 levels a second; an easing between them would draw every frame the window can.
                EXPECT_LE(perSecond, 1000.0 / levelEveryMs + 3);
                EXPECT_GE(perSecond, 5) << "the levels were not drawn";
            } else {
                EXPECT_LE(perSecond, 1) << "a hidden display drew its levels";
            }
            QObject *marker = nullptr;
            for (QObject *child : display->children()) {
                if (child->inherits("quorvel::LiveDisplay"))
                    marker = child;
            }
            ASSERT_NE(marker, nullptr) << "no LiveDisplay marker";
            EXPECT_EQ(marker->property("live").toBool(), shown);
        }
    }
}

} // namespace
} // namespace quorvel::test
