/*
 * Loads small QML windows, sends them key events and reads properties back to check the note
 * editors, the text sync behind them and the page-level keys. Items are looked up by objectName,
 * so a name changed in a QML string must change in the lookups too. Text runs in a loop: a host
 * property feeds boundText, an edit calls onEdited, and that handler writes the host property
 * again, so tests can push text in from either end. The page-key tests instead count calls to
 * callbacks. Where keys are sent, the window must be active first, because they go to its focused
 * item.
 */
#include "MacNoteKeysModifier.h"
#include "NoteViewHost.h"
#include "TextEditorSync.h"
#include "EventWait.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtQuick/QQuickTextDocument>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// A run collapses as a whole: the blank line in the second sample is two breaks and gives one
// space, and the tab and newline closing the third give one space together. Breaks at either end
// become spaces and are not trimmed away.
TEST(TextEditorSync, replacesEachRunOfLineBreaksWithOneSpace)
{
    const struct
    {
        // Both strings hold UTF-8 bytes, so the check decodes them with fromUtf8; U+2028 and
        // U+2029 take three bytes each and would be misread as Latin-1.
        const char *pasted;
        const char *title;
    } cases[] = {{"one\ntwo\nthree", "one two three"},
                 {"para one\n\npara two", "para one para two"},
                 {"\r\nstarts and ends\t\n", " starts and ends "},
                 {"line\u2028sep\u2029para\u0085next\u000Bv\u000Cf", "line sep para next v f"},
                 {"no breaks", "no breaks"}};
    for (const auto &c : cases)
        EXPECT_EQ(TextEditorSync::replacingLineBreaks(QString::fromUtf8(c.pasted)), QString::fromUtf8(c.title)) << c.pasted;
}

// The host owns both texts, so a test plays the outside owner by setting titleText or bodyText on
// the window. The last Item takes the spare height, which leaves the editors at their own.
const QByteArray editorsHost = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 520
    height: 420
    visible: true
    property string titleText: ""
    property string bodyText: "A generated e-mail draft.\nSecond line of the draft."
    property int commits: 0
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14
        MacTitleEditor {
            id: title
            objectName: "title"
            Layout.fillWidth: true
            placeholder: "Untitled note — give it a name that explains it"
            boundText: titleText
            onEdited: text => titleText = text
            onCommit: commits += 1
        }
        TextField { objectName: "nextField"; Layout.fillWidth: true; placeholderText: "Next control" }
        MacPlainTextEditor {
            objectName: "body"
            Layout.fillWidth: true
            accessibleLabel: "Email draft"
            boundText: bodyText
            onEdited: text => bodyText = text
        }
        Item { Layout.fillHeight: true }
    }
}
)";

// Sends a press and a release per byte to whichever item has focus, so focus must be set
// beforehand. Text must be plain ASCII, since a multi-byte character would arrive as several keys.
void typeText(QWindow *window, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

class NoteEditors : public ::testing::Test
{
protected:
    // A failed assertion here makes GoogleTest skip the test body, so the tests can use window,
    // title and body without checking them again.
    void SetUp() override
    {
        window = test::loadNoteViewHost(harness, folder, editorsHost);
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        // An item reports active focus only inside an active window; without this wait the focus
        // checks and typed keys would depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        title = harness.findItem(QStringLiteral("title"));
        body = harness.findItem(QStringLiteral("body"));
        ASSERT_TRUE(title && body);
    }

    // Searches the editor's descendants and gives null if there is no sync among them.
    TextEditorSync *syncOf(QQuickItem *editor) const { return editor->findChild<TextEditorSync *>(); }
    // Finds the text item inside the title editor by its objectName; the host window's titleText
    // property is a different thing that shares the name.
    QQuickItem *titleText() const { return harness.findItem(QStringLiteral("titleText")); }

    test::QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
    QQuickItem *title = nullptr;
    QQuickItem *body = nullptr;
};

TEST_F(NoteEditors, titleShowsItsPlaceholderAndRenders)
{
    QQuickItem *placeholder = harness.findItem(QStringLiteral("titlePlaceholder"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    // An empty editor must be at least as tall as its placeholder, or a placeholder that wraps
    // would run into the control below.
    EXPECT_GE(title->implicitHeight(), placeholder->implicitHeight());
    EXPECT_EQ(title->property("font").value<QFont>().family(), QStringLiteral("Noto Serif"));
    EXPECT_FALSE(harness.saveGrab(QStringLiteral("note-editors-placeholder")).isEmpty());

    window->setProperty("titleText", QStringLiteral("Quarterly planning with the design team 🗓️"));
    EXPECT_TRUE(test::waitUntil([&] { return !placeholder->isVisible(); }, 10000));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Quarterly planning with the design team 🗓️"));
    EXPECT_FALSE(harness.saveGrab(QStringLiteral("note-editors-filled")).isEmpty());
}

TEST_F(NoteEditors, returnCommitsOnceAndEndsEditing)
{
    title->forceActiveFocus();
    typeText(window, "Plan");
    EXPECT_EQ(window->property("titleText").toString(), QStringLiteral("Plan")) << "every keystroke reaches the owner";
    QTest::keyClick(window, Qt::Key_Return);
    // Return both commits and drops focus, so a second commit caused by the loss of focus would
    // show up here as 2.
    EXPECT_EQ(window->property("commits").toInt(), 1);
    EXPECT_FALSE(title->hasActiveFocus());
    EXPECT_EQ(window->property("titleText").toString(), QStringLiteral("Plan"));

    title->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(window->property("commits").toInt(), 1) << "Escape does not commit";
    EXPECT_FALSE(title->hasActiveFocus());
}

TEST_F(NoteEditors, tabMovesOnAndInsertsNothing)
{
    title->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_TRUE(harness.findItem(QStringLiteral("nextField"))->hasActiveFocus());
    EXPECT_EQ(window->property("titleText").toString(), QString());
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the backward step is sent in
    // that form.
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(title->hasActiveFocus());
}

TEST_F(NoteEditors, aThreeLinePasteGivesOneLine)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("first line\nsecond line\n\nthird line"));
    title->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->property("titleText").toString(), QStringLiteral("first line second line third line"));
    // Text that arrives another way (a drop, an input method) is cleaned the same way.
    QMetaObject::invokeMethod(titleText(), "insert", Q_ARG(int, 5), Q_ARG(QString, QStringLiteral("\r\n")));
    // Position 5 is right after "first". The inserted break becomes one space in front of the
    // space already there, so two remain: existing spaces are not merged.
    EXPECT_EQ(window->property("titleText").toString(), QStringLiteral("first  line second line third line"));
    EXPECT_FALSE(title->property("text").toString().contains(QLatin1Char('\n')));
}

TEST_F(NoteEditors, outsideReplaceClampsTheCaretAndEmptiesUndo)
{
    const QString fifty = QStringLiteral("x").repeated(50);
    window->setProperty("bodyText", fifty);
    body->forceActiveFocus();
    body->setProperty("cursorPosition", 50);
    typeText(window, "yz");
    EXPECT_EQ(window->property("bodyText").toString(), fifty + QStringLiteral("yz"));
    EXPECT_TRUE(syncOf(body)->canUndo());
    // The caret starts at 50 and two typed letters take it to 52. The edit comes back through
    // boundText, and that echo must not count as an outside replacement, which would reset caret
    // and undo.
    EXPECT_EQ(body->property("cursorPosition").toInt(), 52) << "typing never moves the caret elsewhere";

    const QString twenty = QStringLiteral("z").repeated(20);
    window->setProperty("bodyText", twenty);
    EXPECT_EQ(body->property("text").toString(), twenty);
    // The caret stood at 52 and the new text has 20 characters, so it lands on 20, the last valid
    // position.
    EXPECT_EQ(body->property("cursorPosition").toInt(), 20);
    EXPECT_EQ(body->property("selectedText").toString(), QString());
    // Undo steps recorded against the old text would no longer fit the new one, so an outside
    // replacement drops them.
    EXPECT_FALSE(syncOf(body)->canUndo());

    // Position 7 is neither the start nor the end, so a caret reset to either would be noticed.
    body->setProperty("cursorPosition", 7);
    window->setProperty("bodyText", twenty);
    EXPECT_EQ(body->property("cursorPosition").toInt(), 7) << "the same text again changes nothing";
}

// The sync is attached to a bare TextEdit here, without the editor controls around it. The fixed
// width of 300 makes the long text wrap.
const QByteArray spacedHost = R"(
import QtQuick
import TuvoCortivane.Notes

Window {
    width: 400
    height: 300
    visible: true
    property string shownText: ""
    TextEdit {
        id: paragraph
        objectName: "paragraph"
        width: 300
        readOnly: true
        wrapMode: TextEdit.Wrap
        TextEditorSync { editor: paragraph; lineSpacing: 4; text: shownText }
    }
}
)";

// A text replaced from outside reaches the document as one change with its line spacing, so the
// document is laid out once for it, not once for the text and again for the spacing.
TEST(TextEditorSyncLayout, aReplacedTextIsOneChangeWithItsLineSpacing)
{
    test::QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = test::loadNoteViewHost(harness, folder, spacedHost);
    ASSERT_NE(window, nullptr);
    QQuickItem *paragraph = harness.findItem(QStringLiteral("paragraph"));
    ASSERT_NE(paragraph, nullptr);
    QTextDocument *document = paragraph->property("textDocument").value<QQuickTextDocument *>()->textDocument();
    int changes = 0;
    // The signal passes position, removed and added counts. A pure format change reports the
    // touched characters as both removed and added, so spacing applied in a separate step would
    // raise the count to 2.
    QObject::connect(document, &QTextDocument::contentsChange, document, [&](int, int, int added) {
        changes += added > 0 ? 1 : 0;
    });
    const QString text = QStringLiteral("So for item one we agreed that Dana follows up with the vendor before Friday. ").repeated(8);
    window->setProperty("shownText", text);
    EXPECT_EQ(paragraph->property("text").toString(), text);
    EXPECT_EQ(changes, 1);
    // The text has no line breaks and is therefore a single block, so checking the first block
    // covers the document. LineDistanceHeight makes the 4 an extra gap between lines, not a line
    // height.
    EXPECT_EQ(document->begin().blockFormat().lineHeight(), 4);
    EXPECT_EQ(document->begin().blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
    EXPECT_GT(document->begin().layout()->lineCount(), 1) << "laid out at its width";
}

// The page item holds focus and is the target of the key modifier; the field, button, list and
// popup are rivals for the same keys.
const QByteArray keysHost = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 400
    height: 300
    visible: true
    Item {
        id: page
        objectName: "page"
        anchors.fill: parent
        focus: true
        MacNoteKeysModifier { objectName: "keys"; target: page }
        Column {
            TextField { objectName: "field"; width: 200 }
            Button { objectName: "button"; text: "Button" }
            ListView {
                objectName: "list"
                width: 200; height: 60
                focus: false
                activeFocusOnTab: true
                model: 3
                delegate: Text { text: "Row " + index }
            }
        }
        Popup { objectName: "popup"; width: 100; height: 60; modal: true }
    }
}
)";

class PageKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = test::loadNoteViewHost(harness, folder, keysHost);
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        keys = qobject_cast<MacNoteKeysModifier *>(harness.find(QStringLiteral("keys")));
        ASSERT_NE(keys, nullptr);
        // Returning true tells the modifier that the page used the key.
        keys->onSpace = [this] {
            ++spaces;
            return true;
        };
        keys->onArrow = [this](int step) {
            steps.append(step);
            return arrowsUsed;
        };
    }

    test::QmlHarness harness;
    QTemporaryDir folder;
    QQuickWindow *window = nullptr;
    MacNoteKeysModifier *keys = nullptr;
    int spaces = 0;
    QList<int> steps;
    // Read by onArrow at the time of the call, so a test can change the answer after SetUp.
    bool arrowsUsed = true;
};

TEST_F(PageKeys, spaceAndArrowsReachThePageWhenNothingElseWantsThem)
{
    harness.findItem(QStringLiteral("page"))->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(spaces, 1);
    // Right gives 1 and Left gives -1, with Shift making no difference; Up adds nothing.
    EXPECT_EQ(steps, (QList<int>{1, -1}));

    for (Qt::KeyboardModifier held : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier})
        QTest::keyClick(window, Qt::Key_Space, held);
    EXPECT_EQ(spaces, 1) << "with Ctrl, Alt or Meta the key passes";
}

TEST_F(PageKeys, textFieldsAndControlsKeepTheirKeysAFocusedListDoesNot)
{
    QQuickItem *field = harness.findItem(QStringLiteral("field"));
    field->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral(" "));
    EXPECT_EQ(spaces, 0);

    // A control the keyboard reached keeps Space; one a click focused leaves it with the page.
    QQuickItem *button = harness.findItem(QStringLiteral("button"));
    button->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(spaces, 0);
    // Focus goes to the field in between so that the button gains it anew, this time with the
    // mouse as the reason.
    field->forceActiveFocus();
    button->forceActiveFocus(Qt::MouseFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(spaces, 1);

    harness.findItem(QStringLiteral("list"))->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(spaces, 2);
}

TEST_F(PageKeys, popupsAndUnusedArrowsLetKeysGoOn)
{
    harness.findItem(QStringLiteral("page"))->forceActiveFocus();
    QObject *popup = harness.find(QStringLiteral("popup"));
    QMetaObject::invokeMethod(popup, "open");
    // A popup's opened turns true only after its enter transition, so the key is sent once the
    // popup is fully up.
    ASSERT_TRUE(test::waitUntil([popup] { return popup->property("opened").toBool(); }, 2000));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(spaces, 0);
    QMetaObject::invokeMethod(popup, "close");
    ASSERT_TRUE(test::waitUntil([popup] { return !popup->property("visible").toBool(); }, 2000));

    harness.findItem(QStringLiteral("page"))->forceActiveFocus();
    arrowsUsed = false;
    // The event is built by hand and passed in directly because keyClick would not show the
    // handler's return value. The callback is still asked, which is why steps holds 1.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(keys->handleKeyDown(&press)) << "an unused arrow goes on through the application";
    EXPECT_EQ(steps, QList<int>{1});

    // This has to stay the last use of keys, as the pointer is dangling afterwards. The callbacks
    // went with the object, so the next Space cannot raise the counter.
    delete keys;
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(spaces, 0) << "once the page is gone its keys are not seen";
}

} // namespace
