/*
 * Checks bold text at three levels: Markdown against styled runs, Markdown against a
 * QTextDocument, and a live editor in a QML window. In the window, text travels in a circle:
 * `body` feeds the editor through boundText, and each edit is written back to `body` as Markdown.
 * The editor must tell that echo from a change made outside, because a reload empties the undo
 * history. The editor and the bold button share one controller, which the tests also ask for the
 * bold state at the caret.
 */
#include "BoldMarkdown.h"
#include "BoldTextDocument.h"
#include "NoteViewHost.h"
#include "RichTextEditorController.h"
#include "TextEditorSync.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtQuick/QQuickTextDocument>
#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Two bold runs side by side show as "|a||b|", so a wrong merge is visible. Neighbouring plain
// runs look like one, which is why the reading test also compares one exact list of runs.
QString describe(const QList<TextRun> &runs)
{
    // "a |b| c": bold runs between bars, so a failure shows the styling at a glance.
    QString text;
    for (const TextRun &run : runs)
        text += run.bold ? QLatin1Char('|') + run.text + QLatin1Char('|') : run.text;
    return text;
}

TEST(BoldMarkdown, readsMarksOnlyFromWholeDoubleAsterisks)
{
    // The accent stands between the two asterisks, so they don't form a mark and the text comes
    // back unchanged.
    const QString combiningStar = QStringLiteral("*\u0301*");
    // A mark left open runs to the end of the text: "a**b" gives a bold "b", and "***" is an
    // opening mark followed by one bold asterisk. "****" opens and closes around nothing and
    // yields no run.
    const struct
    {
        QString markdown;
        QString runs;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("a **b** c"), QStringLiteral("a |b| c")},
        {QStringLiteral("**b"), QStringLiteral("|b|")},
        {QStringLiteral("***"), QStringLiteral("|*|")},
        {QStringLiteral("****"), QString()},
        {QStringLiteral("2 * 3"), QStringLiteral("2 * 3")},
        {QStringLiteral("a*"), QStringLiteral("a*")},
        {QStringLiteral("**one\ntwo**"), QStringLiteral("|one\ntwo|")},
        {QStringLiteral("**word **"), QStringLiteral("|word |")},
        {QStringLiteral("**a****b**"), QStringLiteral("|a||b|")},
        {QStringLiteral("a**b"), QStringLiteral("a|b|")},
        {combiningStar, combiningStar},
        {QStringLiteral("**é🇩🇪**"), QStringLiteral("|é🇩🇪|")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(runsFromMarkdown(c.markdown)), c.runs) << c.markdown.toStdString();
    EXPECT_EQ(runsFromMarkdown(QStringLiteral("a **b** c")),
              (QList<TextRun>{{QStringLiteral("a "), false}, {QStringLiteral("b"), true}, {QStringLiteral(" c"), false}}));
}

TEST(BoldMarkdown, writesEachBoldRunInItsOwnMarks)
{
    // Adjacent bold runs keep separate marks, an empty bold run writes none, and asterisks in
    // plain text are written as they are, without escaping.
    const struct
    {
        QList<TextRun> runs;
        QString markdown;
    } cases[] = {
        {{}, QString()},
        {{{QStringLiteral("a "), false}, {QStringLiteral("b"), true}, {QStringLiteral(" c"), false}}, QStringLiteral("a **b** c")},
        {{{QStringLiteral("one\ntwo"), true}}, QStringLiteral("**one\ntwo**")},
        {{{QStringLiteral("word "), true}}, QStringLiteral("**word **")},
        {{{QStringLiteral("a"), true}, {QStringLiteral("b"), true}}, QStringLiteral("**a****b**")},
        {{{QStringLiteral("2 * 3 a**b"), false}}, QStringLiteral("2 * 3 a**b")},
        {{{QString(), true}, {QStringLiteral("x"), false}}, QStringLiteral("x")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(markdownFromRuns(c.runs), c.markdown) << c.markdown.toStdString();
}

TEST(BoldTextDocument, roundTripsThroughADocument)
{
    QTextDocument document;
    // The bold stretch crosses an empty line, so one pair of marks has to survive three text
    // blocks on the way back.
    const QString markdown = QStringLiteral("Plan **launch\n\ndate** then 2 * 3 and **ok**.\nLast line");
    loadBoldMarkdown(&document, markdown);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Plan launch\n\ndate then 2 * 3 and ok.\nLast line"));
    EXPECT_EQ(boldMarkdownOf(&document), markdown);

    // Two bold stretches of unequal formats stay two marked runs; a plain line break between bold
    // lines closes the marks.
    QTextDocument mixed;
    QTextCursor cursor(&mixed);
    // Differs from the format of "a" in size alone, which is enough for the document to hold "a"
    // and "b" as separate stretches although both are bold.
    QTextCharFormat big = withBold({}, true);
    big.setFontPointSize(20);
    cursor.insertText(QStringLiteral("a"), withBold({}, true));
    cursor.insertText(QStringLiteral("b"), big);
    cursor.insertText(QStringLiteral("\n"), withBold({}, false));
    cursor.insertText(QStringLiteral("c"), withBold({}, false));
    EXPECT_EQ(boldMarkdownOf(&mixed), QStringLiteral("**a****b**\nc"));
}

// `body` is the test's way in and out. The binding sits on boundText, so assigning `body` in
// onEdited leaves it alive and sends the edited text straight back to the editor.
const QByteArray editorHost = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 560
    height: 320
    visible: true
    property string body: ""
    property alias controller: boldController
    RichTextEditorController { id: boldController }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            RichTextBoldButton { objectName: "boldButton"; controller: boldController }
        }
        RichEntryTextEditor {
            objectName: "editor"
            Layout.fillWidth: true
            controller: boldController
            boundText: body
            onEdited: text => body = text
        }
        Item { Layout.fillHeight: true }
    }
}
)";

class RichEditor : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use the pointers
    // unchecked. The window has to be active before keys are sent, or the editor could lack the
    // focus they need.
    void SetUp() override
    {
        window = test::loadNoteViewHost(harness, folder, editorHost);
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        editor = harness.findItem(QStringLiteral("editor"));
        ASSERT_NE(editor, nullptr);
        controller = window->property("controller").value<RichTextEditorController *>();
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(controller->editor(), editor);
    }

    QTextDocument *document() const
    {
        return editor->property("textDocument").value<QQuickTextDocument *>()->textDocument();
    }
    QString body() const { return window->property("body").toString(); }
    void setBody(const QString &text) { window->setProperty("body", text); }
    // Positions count the document's characters, without the Markdown marks. The method is found
    // by name and argument types at run time.
    void select(int start, int end) { QMetaObject::invokeMethod(editor, "select", Q_ARG(int, start), Q_ARG(int, end)); }
    // Sends one key click per byte, so it suits ASCII text only; each click makes its own trip
    // through `body`.
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window, *c);
    }

    test::QmlHarness harness;
    QTemporaryDir folder;
    // Borrowed pointers, set in SetUp and not deleted here.
    QQuickWindow *window = nullptr;
    QQuickItem *editor = nullptr;
    RichTextEditorController *controller = nullptr;
};

TEST_F(RichEditor, typingEchoesWithoutReloadingAndKeepsUndo)
{
    setBody(QStringLiteral("Hello **bold** end"));
    EXPECT_EQ(document()->toPlainText(), QStringLiteral("Hello bold end"));
    editor->forceActiveFocus();
    editor->setProperty("cursorPosition", 5);
    type("!!");
    EXPECT_EQ(body(), QStringLiteral("Hello!! **bold** end"));
    EXPECT_EQ(editor->property("cursorPosition").toInt(), 7);
    EXPECT_TRUE(document()->isUndoAvailable());
    // Taken as a starting value, since the two typed characters may count as one undo step or two.
    const int depth = document()->availableUndoSteps();
    EXPECT_GT(depth, 0);

    // Typing inside bold text stays bold.
    editor->setProperty("cursorPosition", 10);
    // In "Hello!! bold end" position 10 lies between "o" and "l", inside the bold word.
    type("X");
    EXPECT_EQ(body(), QStringLiteral("Hello!! **boXld** end"));
    EXPECT_EQ(document()->availableUndoSteps(), depth + 1) << "the echoed body did not reload the document";
    EXPECT_TRUE(controller->isBoldActive());
}

TEST_F(RichEditor, aShorterOutsideBodyClampsTheCaretAndEmptiesUndo)
{
    // The caret ends at 42 after "yz" is typed, far past the end of the five characters that
    // replace the text, so it has to land on 5.
    setBody(QStringLiteral("x").repeated(40));
    editor->forceActiveFocus();
    editor->setProperty("cursorPosition", 40);
    type("yz");
    ASSERT_TRUE(document()->isUndoAvailable());
    setBody(QStringLiteral("**short**"));
    EXPECT_EQ(document()->toPlainText(), QStringLiteral("short"));
    EXPECT_EQ(editor->property("cursorPosition").toInt(), 5);
    EXPECT_EQ(editor->property("selectedText").toString(), QString());
    EXPECT_FALSE(document()->isUndoAvailable());
    EXPECT_TRUE(controller->isBoldActive()) << "the reload refreshed the bold state";
}

TEST_F(RichEditor, boldFollowsTheSelectionAndToggles)
{
    setBody(QStringLiteral("one **two** three"));
    select(2, 6); // "e tw": partly bold
    EXPECT_FALSE(controller->isBoldActive());
    controller->toggleBold();
    EXPECT_EQ(body(), QStringLiteral("on**e two** three"));
    EXPECT_TRUE(controller->isBoldActive());
    // The second toggle doesn't restore the start: it clears the whole selection "e tw", and only
    // the "o" outside it stays bold.
    controller->toggleBold();
    EXPECT_EQ(body(), QStringLiteral("one tw**o** three"));
    EXPECT_FALSE(controller->isBoldActive());

    // Ctrl+B at an empty selection styles only what is typed next, and writes nothing until then.
    editor->forceActiveFocus();
    editor->setProperty("cursorPosition", 1);
    const QString before = body();
    QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(controller->isBoldActive());
    EXPECT_EQ(body(), before);
    type("K");
    EXPECT_EQ(body(), QStringLiteral("o**K**ne tw**o** three"));
    EXPECT_TRUE(editor->hasActiveFocus());
}

TEST_F(RichEditor, pastedHtmlArrivesAsPlainText)
{
    setBody(QStringLiteral("start "));
    // The clipboard takes ownership in setMimeData, so this is not deleted here.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b style='color:red;font-size:40px'>loud</b> <img src='x.png'>words"));
    mime->setText(QStringLiteral("loud words"));
    QGuiApplication::clipboard()->setMimeData(mime);
    editor->forceActiveFocus();
    editor->setProperty("cursorPosition", 6);
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(body(), QStringLiteral("start loud words"));
    QTextCursor cursor(document());
    // charFormat() describes the character before the cursor, here the "u" of "loud", which was
    // red and large in the HTML. `body` carries only bold marks, so colour and size must be looked
    // up in the document.
    cursor.setPosition(9);
    EXPECT_FALSE(cursor.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(cursor.charFormat().hasProperty(QTextFormat::FontPointSize));
    EXPECT_FALSE(cursor.charFormat().hasProperty(QTextFormat::FontPixelSize));
}

TEST_F(RichEditor, rendersBoldTextAndTheActiveButton)
{
    setBody(QStringLiteral("Launch plan for **Thursday**: book the room,\nsend the **agenda** and 2 * 3 copies."));
    editor->forceActiveFocus();
    // "Launch plan for " has 16 characters, so 20 is in the middle of the bold "Thursday" and the
    // button is drawn active.
    editor->setProperty("cursorPosition", 20);
    EXPECT_TRUE(controller->isBoldActive());
    EXPECT_FALSE(harness.saveGrab(QStringLiteral("rich-editor-bold")).isEmpty());
}

} // namespace
