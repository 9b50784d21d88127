#include "NoteViewHost.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

const QByteArray piecesHost = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane

ApplicationWindow {
    width: 560
    height: 520
    visible: true
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16
        RowLayout {
            spacing: 10
            MacChromeIcon { objectName: "shareIcon"; systemImage: "square.and.arrow.up" }
            MacChromeIcon { objectName: "moreIcon"; systemImage: "ellipsis" }
            MacNoteSectionLabel { objectName: "sectionLabel"; text: "Key decisions · Übersicht 🚀"; Layout.fillWidth: true }
        }
        MacNoteStatusLine {
            objectName: "statusLine"
            text: "Generating the e-mail draft from a very long meeting with many participants and a long title…"
            Layout.fillWidth: true
        }
        MacNotePageText {
            objectName: "pageText"
            Layout.fillWidth: true
            Layout.fillHeight: true
            reflow: true
            text: "First paragraph with a line\nbreak inside it.\r\n\r\nSecond paragraph — with emoji 🎉🙂 and a "
                + "rather long sentence that has to wrap across the width of the page to show wrapping.\n\n\n\n  "
        }
    }
}
)";

TEST(NotePageViews, renderTheirText)
{
    test::QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = test::loadNoteViewHost(harness, folder, piecesHost);
    ASSERT_NE(window, nullptr);
    QTest::qWait(50);

    QQuickItem *icon = harness.findItem(QStringLiteral("shareIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 34);
    EXPECT_EQ(icon->height(), 30);
    EXPECT_TRUE(icon->contains(QPointF(17, 15)));
    EXPECT_FALSE(icon->contains(QPointF(0.5, 0.5))) << "clicks outside the capsule's round ends miss";
    EXPECT_EQ(harness.find(QStringLiteral("statusLineText"))->property("text").toString().left(10), QStringLiteral("Generating"));

    EXPECT_EQ(harness.find(QStringLiteral("pageText"))->property("count").toInt(), 2);
    QQuickItem *paragraph = test::findVisualItem(window, QStringLiteral("pageTextParagraph0"));
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->property("text").toString(),
              QStringLiteral("First paragraph with a line\nbreak inside it."));
    EXPECT_FALSE(harness.saveGrab(QStringLiteral("note-page-views")).isEmpty());
}

} // namespace
