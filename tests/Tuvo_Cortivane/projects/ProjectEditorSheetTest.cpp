/*
 * Checks the sheet that creates and edits a project, from its plain rules up to the rendered
 * popup. The rule tests call static functions with tables of input; the others share a fixture in
 * which the sheet state saves through a ProjectsViewModel to a scripted backend that records its
 * requests. Those tests call begin() before using the sheet, since it picks the mode and fills the
 * fields, then type through the setters, start a save or suggestion and wait for its flag or
 * signal, because replies arrive through the event loop. The rendering tests write a small QML
 * host that binds the real popup to the same state object.
 */
#include "BackendServiceFixture.h"
#include "EventWait.h"
#include "Gate.h"
#include "QmlHarness.h"
#include "WindowReadability.h"
#include "TaskRunner.h"

#include "ProjectEditorSheetState.h"
#include "planning/ProjectsViewModel.h"
#include "support/UuidText.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlContext>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace project_editor {

using Json = nlohmann::ordered_json;
// Lower case here, while the fixture puts the same id on its project in upper case, so both
// spellings of one user occur in these tests.
const char *const ownerId = "2b5a1c9e-0000-4000-8000-0000000000cd";

// The unit is what a reader sees as one character, not a UTF-16 unit or a code point. The family
// emoji is three people held together by zero-width joiners and must survive whole, while the x
// after it is cut. A flag is a pair of regional indicators, so two flags in a row come back as the
// first pair.
TEST(ProjectEditorRulesTest, TheEmojiFieldKeepsOneGrapheme)
{
    // Outer spaces go before the cut: "  🏡 " gives the house, not a space, and input of spaces
    // alone ends up as empty as no input.
    const struct
    {
        const char16_t *typed;
        const char16_t *kept;
    } cases[] = {
        {u"ab", u"a"},
        {u"  🏡 ", u"🏡"},
        {u"", u""},
        {u"   ", u""},
        {u"📁", u"📁"},
        {u"👨‍👩‍👧", u"👨‍👩‍👧"},
        {u"👨‍👩‍👧x", u"👨‍👩‍👧"},
        {u"🇫🇷🇩🇪", u"🇫🇷"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProjectEditorSheetState::clampEmoji(QString::fromUtf16(c.typed)), QString::fromUtf16(c.kept))
            << QString::fromUtf16(c.typed).toStdString();
}

// withKeyword returns the whole new list, or nullopt when it adds nothing, so a caller can tell a
// refusal from a change. "DESIGN" is refused against a stored "design" because duplicates are
// looked for after lower-casing.
TEST(ProjectEditorRulesTest, KeywordsAreTrimmedLowerCasedUniqueAndAtMostSix)
{
    // One short of the limit, so the list serves both sides of it: five plus "f" is accepted, and
    // those six plus "g" are not.
    const QStringList five{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    const struct
    {
        QStringList keywords;
        QString input;
        std::optional<QStringList> result;
    } cases[] = {
        {{}, u"  Design \n"_s, QStringList{u"design"_s}},
        {{u"design"_s}, u"DESIGN"_s, std::nullopt},
        {{}, u"   "_s, std::nullopt},
        {five, u"f"_s, five + QStringList{u"f"_s}},
        {five + QStringList{u"f"_s}, u"g"_s, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProjectEditorSheetState::withKeyword(c.keywords, c.input), c.result) << c.input.toStdString();

    // Suggestions come after the user's own, new ones only, up to six in all.
    EXPECT_EQ(ProjectEditorSheetState::mergedKeywords({u"cedar"_s, u"roof"_s},
                                                      {u"roof"_s, u"paint"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s}),
              (QStringList{u"cedar"_s, u"roof"_s, u"paint"_s, u"a"_s, u"b"_s, u"c"_s}));
}

// Echoes the sent row and adds nothing but the two timestamps, so the stored project can be
// compared with what the sheet sent.
Json storedRow(const Json &sent)
{
    Json row = sent;
    row["created_at"] = "2026-12-18T12:00:00+00:00";
    row["updated_at"] = "2026-12-18T12:00:00+00:00";
    return row;
}

// Joins the sheet to a project list over the scripted backend. Nobody is signed in at the start: a
// test that needs a user calls signIn(), and one that leaves it out can meet the "Not signed in"
// error. Member order counts, since projects is built on the base class's service and the sheet,
// declared after the list it is given, is destroyed before it.
class ProjectEditorSheetTest : public BackendServiceTest
{
protected:
    ProjectEditorSheetTest()
        : BackendServiceTest(u"anon-key"_s)
    {
        shed.id = QUuid::fromString(u"3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30");
        shed.userId = QString::fromLatin1(ownerId).toUpper();
        // The description stays unset, and the suggestion test relies on that: when there are no
        // entries to draft from, it has to remain empty. The two keywords are the base that
        // suggested ones are merged into.
        shed.name = u"Garden shed"_s;
        shed.emoji = u"🏡"_s;
        shed.color = u"#50C878"_s;
        shed.keywords = {u"cedar"_s, u"roof"_s};
    }

    // Puts the user into the service directly, so no login reply has to be scripted.
    void signIn()
    {
        service.publishSignedIn(BackendUser::fromJson(
            Json{{"id", ownerId}, {"email", "ada@example.com"}, {"created_at", "2026-01-01T00:00:00Z"}}));
    }

    // An emoji suggestion the test answers.
    ProjectEditorSheetState::GenerateEmoji heldEmoji()
    {
        return [this](QString title) -> QCoro::Task<QString> {
            // The coroutine is a lambda without captures that takes what it needs as arguments.
            // Arguments are copied into the coroutine's frame, whereas captures live in the lambda
            // object, a temporary that is gone by the time the gate lets the coroutine go on.
            return [](Gate held, QStringList *asked, QString *answer, QString asking) -> QCoro::Task<QString> {
                // The title is noted before the wait, so emojiAsked shows a request as soon as it
                // starts. The answer is read after the wait, so it may still be changed while the
                // request is held.
                asked->append(asking);
                co_await held;
                co_return *answer;
            }(emojiGate, &emojiAsked, &emojiAnswer, std::move(title));
        };
    }

    Project shed;
    ProjectsViewModel projects{service};
    ProjectEditorSheetState sheet;
    // Holds a request open until release(), which leaves a test room to act between question and
    // answer.
    Gate emojiGate;
    QStringList emojiAsked;
    QString emojiAnswer = u"🔨"_s;
};

TEST_F(ProjectEditorSheetTest, CreatingSendsTheRowAndReportsTheStoredProject)
{
    signIn();
    ASSERT_TRUE(service.currentUserId());
    backend.on("POST", "/rest/v1/projects", [](const RecordedRequest &request) {
        return ScriptedReply::json(201, storedRow(request.json()));
    });
    sheet.begin(&projects, ProjectEditorMode::create(), heldEmoji());
    QSignalSpy saved(&sheet, &ProjectEditorSheetState::saved);
    QSignalSpy dismissed(&sheet, &ProjectEditorSheetState::dismissRequested);
    // No name has been typed yet, so saving has to be off.
    EXPECT_FALSE(sheet.canSave());
    // The inputs separate what is normalised from what is not: the name loses its outer spaces,
    // the keyword its capital as well, the empty emoji is replaced, but a description of two
    // spaces goes out untouched.
    sheet.setName(u"  Launch  "_s);
    sheet.setEmoji(QString());
    sheet.setDescription(u"  "_s);
    sheet.setKeywordInput(u" Design "_s);
    sheet.addKeyword();
    sheet.setSelectedColor(u"#4A90E2"_s);
    sheet.setHidden(true);
    sheet.save();
    ASSERT_TRUE(waitUntil([&] { return saved.size() == 1; }, 5000));
    // The wait ends on saved alone, so the dismissal must have been emitted by then, and exactly
    // once.
    EXPECT_EQ(dismissed.size(), 1);

    const QList<RecordedRequest> sent = backend.requestsTo("POST", "/rest/v1/projects");
    ASSERT_EQ(sent.size(), 1);
    const Json body = sent.first().json();
    EXPECT_EQ(body["name"], "Launch");
    EXPECT_EQ(body["emoji"], "📁") << "an empty emoji saves the placeholder";
    EXPECT_EQ(body["description"], "  ") << "kept as typed";
    EXPECT_EQ(body["keywords"], Json::array({"design"}));
    EXPECT_EQ(body["color"], "#4A90E2");
    EXPECT_EQ(body["is_hidden"], true);
    // PostgREST answers with an array unless asked otherwise; this value asks for one bare object,
    // the shape of the scripted reply.
    EXPECT_EQ(sent.first().header("Accept"), "application/vnd.pgrst.object+json");
    ASSERT_EQ(projects.count(), 1);
    // The signal carries the id as upper-case text, so the list's id goes through upperText before
    // the two are compared.
    EXPECT_EQ(saved.first().first().toString(), upperText(projects.projects().first().id));
}

// Takes one sheet through three refusals: no user, a 403 on create and a 500 on edit. The second
// save follows the first with no begin() between them, so it also shows that a failed sheet can be
// retried as it stands.
TEST_F(ProjectEditorSheetTest, FailedSavesKeepTheFieldsAndShowTheReason)
{
    // Nobody signed in.
    sheet.begin(&projects, ProjectEditorMode::create(), heldEmoji());
    sheet.setName(u"Launch"_s);
    sheet.save();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isSaving(); }, 5000));
    EXPECT_EQ(sheet.saveError(), u"Not signed in"_s);

    signIn();
    backend.on("POST", "/rest/v1/projects",
               ScriptedReply::json(403, Json{{"code", "42501"}, {"message", "new row violates row-level security policy"}}));
    sheet.save();
    // Read before the event loop runs again, so the clearing has to happen inside save() itself
    // and not when the reply comes in.
    EXPECT_TRUE(sheet.saveError().isEmpty()) << "cleared when the next save starts";
    ASSERT_TRUE(waitUntil([&] { return !sheet.isSaving(); }, 5000));
    // Only the lead-in is pinned; the wording after the colon is left open.
    EXPECT_TRUE(sheet.saveError().startsWith(u"Couldn't create the project: "_s)) << sheet.saveError().toStdString();
    EXPECT_EQ(sheet.name(), u"Launch"_s);

    // Edit mode: the changed columns go out; a refusal keeps what was typed.
    backend.on("PATCH", "/rest/v1/projects", ScriptedReply::json(500, Json{{"message", "down"}}));
    // A new begin() on the same sheet drops the failed draft and loads the project, so "Launch"
    // gives way to "Garden shed".
    sheet.begin(&projects, ProjectEditorMode::edit(shed), heldEmoji());
    EXPECT_EQ(sheet.name(), u"Garden shed"_s);
    EXPECT_EQ(sheet.keywords(), (QStringList{u"cedar"_s, u"roof"_s}));
    sheet.setName(u"Tool shed"_s);
    sheet.save();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isSaving(); }, 5000));
    EXPECT_FALSE(sheet.saveError().isEmpty());
    EXPECT_EQ(sheet.name(), u"Tool shed"_s);
    const QList<RecordedRequest> patches = backend.requestsTo("PATCH", "/rest/v1/projects");
    ASSERT_EQ(patches.size(), 1);
    // The filter limits the PATCH to one row, since PostgREST applies an unfiltered one to all
    // rows the user may change; select=* asks for the changed row back.
    EXPECT_EQ(patches.first().rawQuery, "id=eq." + upperText(shed.id).toUtf8() + "&select=*");
    EXPECT_EQ(patches.first().json()["name"], "Tool shed");
    // The list spans the whole test, so it also shows that setName() and save() in create mode
    // asked for nothing by themselves.
    EXPECT_TRUE(emojiAsked.isEmpty()) << "edit mode never asks for an emoji";
}

TEST_F(ProjectEditorSheetTest, AnEmojiIsAskedOncePerTitleAndALateOneYieldsToTheUsersPick)
{
    sheet.begin(&projects, ProjectEditorMode::create(), heldEmoji());
    sheet.setName(u" Workshop "_s);
    sheet.suggestEmojiFromTitle();
    EXPECT_TRUE(sheet.isGeneratingEmoji());
    // Same title with the first request still held, so this call must add nothing. The list below
    // also shows that the title is trimmed before it is sent.
    sheet.suggestEmojiFromTitle();
    EXPECT_EQ(emojiAsked, QStringList{u"Workshop"_s});
    emojiGate.release();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isGeneratingEmoji(); }, 5000));
    EXPECT_EQ(sheet.emoji(), u"🔨"_s);

    // A fresh presentation; the user picks while the answer is out.
    sheet.begin(&projects, ProjectEditorMode::create(), heldEmoji());
    // The same title is asked again here because begin() forgets the earlier request; the final
    // count of two is one for each begin().
    sheet.setName(u"Workshop"_s);
    sheet.suggestEmojiFromTitle();
    // Picked while the request waits at the gate. The hammer still arrives and must be dropped,
    // yet isGeneratingEmoji has to fall back to false.
    sheet.setEmoji(u"🪚"_s);
    emojiGate.release();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isGeneratingEmoji(); }, 5000));
    EXPECT_EQ(sheet.emoji(), u"🪚"_s);
    // A changed title rules out the once-per-title rule as the reason for silence, which leaves
    // the user's pick.
    sheet.setName(u"Workshop 2"_s);
    sheet.suggestEmojiFromTitle();
    EXPECT_EQ(emojiAsked.size(), 2) << "no request once the user chose";
}

// With three entries used, the reply fills the description and its keywords are merged: cedar and
// roof stay in front, the repeated roof is skipped and paint is added. With zero entries used, the
// reply's "Nothing" and "x" are ignored and only the message changes.
TEST_F(ProjectEditorSheetTest, ASuggestionDraftsFromNotesOrOnlyExplains)
{
    signIn();
    const struct
    {
        Json reply;
        const char16_t *message;
        const char16_t *description;
        QStringList keywords;
    } cases[] = {
        {Json{{"description", "A cedar shed."}, {"keywords", {"roof", "paint"}}, {"entry_count_used", 3}},
         u"Drafted from 3 entries. Edit freely, then save.", u"A cedar shed.", {u"cedar"_s, u"roof"_s, u"paint"_s}},
        {Json{{"description", "Nothing"}, {"keywords", {"x"}}, {"entry_count_used", 0}},
         u"Assign a few entries to this project first, then try again.", u"", {u"cedar"_s, u"roof"_s}},
    };
    for (const auto &c : cases) {
        // Registered anew on each pass, so the latest reply for the route has to win over the one
        // before.
        backend.on("POST", "/functions/v1/suggest-project-meta", ScriptedReply::json(200, c.reply));
        sheet.begin(&projects, ProjectEditorMode::edit(shed), heldEmoji());
        sheet.suggestFromEntries();
        ASSERT_TRUE(waitUntil([&] { return !sheet.isSuggesting(); }, 5000));
        EXPECT_EQ(sheet.suggestionMessage(), QString::fromUtf16(c.message));
        EXPECT_EQ(sheet.description(), QString::fromUtf16(c.description));
        EXPECT_EQ(sheet.keywords(), c.keywords);
    }
    backend.on("POST", "/functions/v1/suggest-project-meta", ScriptedReply::json(500, Json{{"error", "down"}}));
    // No begin() here, so the error text has to replace the message of the last case. The server's
    // own "down" is not shown.
    sheet.suggestFromEntries();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isSuggesting(); }, 5000));
    EXPECT_EQ(sheet.suggestionMessage(), u"Couldn't generate a suggestion. Try again."_s);
}

TEST_F(ProjectEditorSheetTest, RendersBothModesWithSixKeywords)
{
    QmlHarness harness;
    QTemporaryDir folder;
    harness.engine().addImportPath(u"qrc:/"_s);
    // Has to be set before the host loads, because the QML reads editorState while it is being
    // created. The engine does not take ownership; the fixture keeps the sheet.
    harness.engine().rootContext()->setContextProperty(u"editorState"_s, &sheet);
    QFile file(folder.filePath(u"Host.qml"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Projects
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 520
    height: 700
    visible: true
    color: Palette.window
    ProjectEditorSheet { objectName: "sheet"; editor: editorState }
}
)");
    // Closing flushes the text to disk before the engine reads the file by its path.
    file.close();
    QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QObject *popup = harness.find(u"sheet"_s);

    for (const bool creates : {true, false}) {
        Project six = shed;
        six.keywords = {u"cedar"_s, u"roof"_s, u"paint"_s, u"hinges"_s, u"permits"_s, u"shelves"_s};
        six.description = u"The cedar shed at the end of the garden."_s;
        sheet.begin(&projects, creates ? ProjectEditorMode::create() : ProjectEditorMode::edit(six), heldEmoji());
        // Create mode starts empty, so the six keywords go in one at a time through the input
        // field's path; edit mode gets them from the project.
        if (creates) {
            sheet.setName(u"Product Launch"_s);
            for (const QString &keyword : six.keywords) {
                sheet.setKeywordInput(keyword);
                sheet.addKeyword();
            }
        }
        QMetaObject::invokeMethod(popup, "open");
        // A popup reports opened only after its enter transition, so the height and the picture
        // come from the settled sheet.
        ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }, 5000));
        EXPECT_EQ(popup->property("height").toInt(), creates ? 560 : 640);
        EXPECT_EQ(sheet.keywordCounter(), u"6/6"_s);
        // Matches withKeyword, which would refuse a seventh.
        EXPECT_FALSE(harness.findItem(u"projectEditorKeywordField"_s)->isEnabled());
        EXPECT_EQ(harness.findItem(u"projectEditorSuggestion"_s)->isVisible(), !creates);
        EXPECT_FALSE(harness.saveGrab(creates ? u"project-editor-create"_s : u"project-editor-edit"_s).isEmpty());
        if (creates) {
            // Return outside the text fields saves (nobody is signed in here).
            harness.findItem(u"projectEditorHidden"_s)->forceActiveFocus();
            // The error that follows is the proof that Return reached save(), and with no user no
            // reply has to be scripted.
            QTest::keyClick(window, Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] { return sheet.saveError() == u"Not signed in"_s; }, 5000));
        }
        QMetaObject::invokeMethod(popup, "close");
        // visible stays true through the exit transition, and the next mode must not open a popup
        // that is still closing.
        ASSERT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); }, 5000));
    }
}

// However tall the body grows (six keywords, a description, the suggestion's error), its buttons stay in
// the sheet and the sheet in the window; the body scrolls.
TEST_F(ProjectEditorSheetTest, TheButtonsStayInViewAtEverySizeWithTheSuggestionErrorShown)
{
    signIn();
    backend.on("POST", "/functions/v1/suggest-project-meta", ScriptedReply::json(500, Json{{"error", "down"}}));
    QmlHarness harness;
    QTemporaryDir folder;
    harness.engine().addImportPath(u"qrc:/"_s);
    harness.engine().rootContext()->setContextProperty(u"editorState"_s, &sheet);
    QFile file(folder.filePath(u"Host.qml"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Projects
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 900
    height: 600
    visible: true
    color: Palette.window
    ProjectEditorSheet { objectName: "sheet"; editor: editorState }
}
)");
    file.close();
    QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QObject *popup = harness.find(u"sheet"_s);
    Project six = shed;
    six.keywords = {u"cedar"_s, u"roof"_s, u"paint"_s, u"hinges"_s, u"permits"_s, u"shelves"_s};
    six.description = u"The cedar shed at the end of the garden."_s;
    sheet.begin(&projects, ProjectEditorMode::edit(six), heldEmoji());
    QMetaObject::invokeMethod(popup, "open");
    ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }, 5000));
    sheet.suggestFromEntries();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isSuggesting(); }, 5000));
    ASSERT_EQ(sheet.suggestionMessage(), u"Couldn't generate a suggestion. Try again."_s);

    // The parent of a popup's content item is the item for the whole popup, padding included, so
    // its rectangle is the sheet's outer edge.
    QQuickItem *sheetItem = popup->property("contentItem").value<QQuickItem *>()->parentItem();
    for (const QSize size : {QSize(900, 600), QSize(1440, 900)}) {
        window->resize(size);
        // A resize may take effect later, so this runs the event loop until the window has the new
        // size; the processEvents() after it lets the layout follow before anything is measured.
        QTRY_COMPARE_WITH_TIMEOUT(window->size(), size, 5000);
        QCoreApplication::processEvents();
        const QRectF shown = sheetItem->mapRectToScene(QRectF(0, 0, sheetItem->width(), sheetItem->height()));
        EXPECT_LE(shown.bottom(), size.height()) << size.height() << ": the sheet runs past the window";
        for (const QString &name : {u"projectEditorCancel"_s, u"projectEditorSave"_s}) {
            QQuickItem *button = harness.findItem(name);
            ASSERT_NE(button, nullptr);
            const QRectF at = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            // contains() checks all four sides, so a button pushed out sideways fails as well.
            EXPECT_TRUE(shown.contains(at)) << name.toStdString() << " at " << size.height() << ": " << at.bottom()
                                            << " below the sheet's " << shown.bottom();
        }
        EXPECT_EQ(WindowReadability::unreachable(sheetItem), QStringList()) << size.height();
        EXPECT_EQ(WindowReadability::unreadable(sheetItem, harness.grab(), WindowReadability::readableRatio), QStringList());
        EXPECT_FALSE(harness.saveGrab(u"project-editor-suggestion-error-%1x%2"_s.arg(size.width()).arg(size.height()))
                         .isEmpty());
    }
    // The body scrolls down to its last row, the suggestion's message.
    QQuickItem *body = harness.findItem(u"projectEditorBody"_s);
    QQuickItem *message = harness.findItem(u"projectEditorSuggestionMessage"_s);
    ASSERT_TRUE(body && message && message->isVisible());
    QObject *flickable = body->property("contentItem").value<QObject *>();
    ASSERT_NE(flickable, nullptr);
    // Both sides are measured in the flickable's content coordinates, so the result does not
    // depend on how far the body is scrolled.
    EXPECT_GE(flickable->property("contentHeight").toReal(),
              message->mapRectToItem(flickable->property("contentItem").value<QQuickItem *>(),
                                     QRectF(0, 0, message->width(), message->height())).bottom());
}

// Presented as the window presents it, over a page whose field has the keyboard: the sheet takes the
// keys when it opens, so Escape cancels the edit at once and nothing typed reaches the page; closed, the
// keys go back to the page's field.
TEST_F(ProjectEditorSheetTest, TheEditSheetTakesTheKeyboardWhenItOpensAndEscapeCancelsIt)
{
    QmlHarness harness;
    QTemporaryDir folder;
    harness.engine().addImportPath(u"qrc:/"_s);
    harness.engine().rootContext()->setContextProperty(u"editorState"_s, &sheet);
    QFile file(folder.filePath(u"Host.qml"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Projects
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 560
    height: 720
    visible: true
    color: Palette.window
    property bool editing: false
    property int pageKeys: 0
    TextField { objectName: "pageField"; width: 200; focus: true }
    Shortcut { sequence: "Ctrl+Backspace"; onActivated: pageKeys++ }
    ProjectEditorSheet { id: editor; objectName: "sheet"; editor: editorState; onDismissed: editing = false }
    SheetPresenter { shown: editing; sheet: editor }
}
)");
    file.close();
    QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
    ASSERT_NE(window, nullptr);
    // An item has active focus only in the active window, so the focus checks below mean nothing
    // until activation has arrived.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QObject *popup = harness.find(u"sheet"_s);
    QQuickItem *pageField = harness.findItem(u"pageField"_s);
    ASSERT_TRUE(pageField->hasActiveFocus());

    // The second round shows that a sheet closed once takes the keyboard again and gives it back
    // again.
    for (int round = 0; round < 2; ++round) {
        sheet.begin(&projects, ProjectEditorMode::edit(shed), heldEmoji());
        // Opens the sheet through the presenter rather than by calling open(), so onDismissed has
        // to clear the same property when Escape is pressed.
        window->setProperty("editing", true);
        ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }, 5000));
        EXPECT_TRUE(popup->property("activeFocus").toBool()) << "the sheet holds the keyboard on open";
        EXPECT_FALSE(pageField->hasActiveFocus());
        // The range over a string literal includes its terminating zero, which the check inside
        // skips.
        for (const char letter : "shed")
            if (letter)
                QTest::keyClick(window, letter);
        // This is the page's own shortcut, so pageKeys would count it if the sheet let it through.
        QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_TRUE(pageField->property("text").toString().isEmpty()) << "nothing typed reaches the page";
        EXPECT_EQ(window->property("pageKeys").toInt(), 0);
        // The letters did not land in the name either.
        EXPECT_EQ(sheet.name(), u"Garden shed"_s);
        if (round == 0)
            EXPECT_FALSE(harness.saveGrab(u"project-editor-edit-opened"_s).isEmpty());

        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !window->property("editing").toBool(); }, 5000)) << "Escape cancels";
        // The focus check must wait for the popup to be gone, because editing turns false before
        // the sheet has finished closing.
        ASSERT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); }, 5000));
        EXPECT_TRUE(pageField->hasActiveFocus()) << "the keys go back to the page";
    }
}

} // namespace project_editor
} // namespace quorvel::test
