// The walk's rest check over small windows: live input (a capture's wave bars) is seen wherever the window holds
// it, in a plain `Window` as in an `ApplicationWindow`.
#include "../notes/NoteViewHost.h"
#include "WalkRest.h"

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

} // namespace
} // namespace quorvel::test
