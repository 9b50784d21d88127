/*
 * Loads a window with one text field outside a sheet and two inside it, next to the undo scope
 * under test. Real key presses build up undo history, and the scope notes the edited fields;
 * hiding the sheet then clears their history and the scope's list while leaving the text alone.
 */
#include "NoteViewHost.h"
#include "TextUndoScope.h"

#include <QtGui/QTextDocument>
#include <QtQuick/QQuickTextDocument>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The scope has no size and sits inside the sheet, so it is hidden together with it. The page
// field lies outside the sheet to show that tracking goes by window, not by parent.
const QByteArray scopeHost = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 400
    height: 300
    visible: true
    Column {
        TextArea { objectName: "pageField"; width: 300; text: "page" }
        Item {
            objectName: "sheet"
            width: 300; height: 120
            TextUndoScope { objectName: "scope"; width: 0; height: 0 }
            Column {
                TextArea { objectName: "sheetField"; width: 300; text: "sheet" }
                TextArea { objectName: "untouched"; width: 300; text: "left alone" }
            }
        }
    }
}
)";

// Reaches the QTextDocument, which holds the undo history, through the control's textDocument
// property. The item must be a text control, as the pointer is used unchecked.
QTextDocument *documentOf(QQuickItem *item)
{
    return item->property("textDocument").value<QQuickTextDocument *>()->textDocument();
}

TEST(TextUndoScope, closingTheSheetEmptiesOnlyTheFieldsEditedInItsWindow)
{
    test::QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = test::loadNoteViewHost(harness, folder, scopeHost);
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    // Key clicks reach a focused field only while its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto *scope = qobject_cast<TextUndoScope *>(harness.findItem(QStringLiteral("scope")));
    QQuickItem *sheet = harness.findItem(QStringLiteral("sheet"));
    QQuickItem *sheetField = harness.findItem(QStringLiteral("sheetField"));
    QQuickItem *pageField = harness.findItem(QStringLiteral("pageField"));
    QQuickItem *untouched = harness.findItem(QStringLiteral("untouched"));
    ASSERT_TRUE(scope && sheet && sheetField && pageField && untouched);

    // Focus alone records nothing.
    untouched->forceActiveFocus();
    EXPECT_EQ(scope->trackedCount(), 0);

    for (QQuickItem *field : {sheetField, pageField}) {
        field->forceActiveFocus();
        // Typing at the start makes the result predictable: x and y before sheet give xysheet.
        field->setProperty("cursorPosition", 0);
        QTest::keyClick(window, 'x');
        QTest::keyClick(window, 'y');
        // Without history here, the checks after hiding would pass without proving anything.
        ASSERT_TRUE(documentOf(field)->isUndoAvailable());
    }
    EXPECT_EQ(scope->trackedCount(), 2) << "several edits of one field keep one entry";

    // Hiding the sheet is what counts as closing it; the field items themselves live on.
    sheet->setVisible(false);
    EXPECT_FALSE(documentOf(sheetField)->isUndoAvailable());
    EXPECT_FALSE(documentOf(pageField)->isUndoAvailable()) << "one scope covers its whole window";
    EXPECT_EQ(sheetField->property("text").toString(), QStringLiteral("xysheet")) << "only the history goes";
    EXPECT_EQ(scope->trackedCount(), 0);

    // Shown again it records anew.
    sheet->setVisible(true);
    sheetField->forceActiveFocus();
    QTest::keyClick(window, 'z');
    EXPECT_EQ(scope->trackedCount(), 1);
}

} // namespace
