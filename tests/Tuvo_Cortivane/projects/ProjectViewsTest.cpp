/*
 * Drives the project chip, the project filter menu and the invite sheet through real QML windows.
 * The fixture signs in, loads four scripted project rows into a view model and installs that model
 * app-wide, so the sign-in has to come before the load and the installation before any QML is
 * created. Each window test then writes a small host document, loads it, and compares the state
 * object behind a view with the items on screen. The address test needs none of this and runs
 * without the fixture.
 */
#include "BackendServiceFixture.h"
#include "Gate.h"
#include "QmlHarness.h"
#include "TaskRunner.h"

#include "AppProjects.h"
#include "InviteToTaskSheetState.h"
#include "Palette.h"
#include "ProjectChipState.h"
#include "ProjectFilterMenuState.h"
#include "planning/ProjectsViewModel.h"
#include "EventWait.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace project_views {

using Json = nlohmann::ordered_json;

// Spelled in upper case, which is how the views report ids. The chip for this project is given the
// same id in lower case, so matching must not depend on letter case.
const char *const shedId = "3F9A2C4E-1B7D-4E8F-A0C6-5D2B9E1F7A30";
const char *const lettersId = "A1B2C3D4-0000-4000-8000-00000000BEEF";
const char *const spacesId = "C0FFEE00-0000-4000-8000-0000000000B2";
const char *const arabicId = "D00D0000-0000-4000-8000-0000000000C3";

// Builds one row of the projects reply. Only the four arguments vary; user_id equals the id that
// SetUp signs in with.
Json projectRow(const char *id, const char *name, const char *emoji, const char *color)
{
    return Json{{"id", id}, {"user_id", "2b5a1c9e-0000-4000-8000-0000000000cd"}, {"name", name}, {"keywords", Json::array()},
                {"color", color}, {"emoji", emoji}, {"is_hidden", false}, {"created_at", "2026-02-01T08:12:45+00:00"},
                {"updated_at", "2026-04-18T19:03:07+00:00"}};
}

// Searches depth first through the visual children and returns the first match, or null for a null
// root or no match. Names such as projectChipButton occur in more than one chip, so pass the chip
// itself as root to get its own part.
QQuickItem *findVisual(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findVisual(child, name))
            return found;
    return nullptr;
}

// The projects list of a signed-in account on the backend double, installed for the views.
class ProjectViewsTest : public BackendServiceTest
{
protected:
    ProjectViewsTest()
        : BackendServiceTest(u"anon-key"_s)
    {
    }

    void SetUp() override
    {
        // The load below is for the signed-in user, so the account is published first.
        service.publishSignedIn(BackendUser::fromJson(Json{{"id", "2b5a1c9e-0000-4000-8000-0000000000cd"},
                                                           {"email", "ada@example.com"},
                                                           {"created_at", "2026-01-01T00:00:00Z"}}));
        // A skip here also skips the test body, but TearDown still runs, so it must cope with a
        // list that was not installed.
        if (!service.currentUserId())
            GTEST_SKIP() << "the service does not publish a signed-in user in this build";
        // The filter test reads entries by index, so the order matters: 0 is the shed, 2 the row
        // with the blank emoji, 3 the Arabic name. "ab" and the three spaces are two emoji values
        // that a chip has to reject.
        backend.on("GET", "/rest/v1/projects",
                   ScriptedReply::json(200, Json::array({projectRow(shedId, "Garden shed", "🏡", "#50C878"),
                                                         projectRow(lettersId, "Letters only", "ab", "#4A90E2"),
                                                         projectRow(spacesId, "Spaces only", "   ", "#E74C3C"),
                                                         projectRow(arabicId, "مشروع الحديقة الكبيرة", "🌳", "#9B59B6")})));
        runTask(projects.load());
        // A fatal failure in SetUp keeps the test body from running against a half-filled list.
        ASSERT_EQ(projects.count(), 4);
        setAppProjects(&projects);
    }

    // Runs before the fixture's members are destroyed, so the app-wide pointer is cleared while
    // projects still exists.
    void TearDown() override { setAppProjects(nullptr); }

    // Writes the host document to the temporary folder and loads it from there. Returns null when
    // the file cannot be opened, the load gives no window or the window is not exposed in time, so
    // callers assert on the result before touching any item.
    QQuickWindow *load(const QByteArray &qml)
    {
        // The import path has to be known before the document is loaded, since its import lines
        // are resolved then.
        harness.engine().addImportPath(u"qrc:/"_s);
        QFile file(folder.filePath(u"Host.qml"_s));
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(qml);
        // Closing flushes the buffered text; the engine would otherwise risk reading an incomplete
        // file.
        file.close();
        QQuickWindow *window = harness.load(QUrl::fromLocalFile(file.fileName()));
        // Clicks, key presses and grabs in the tests need a window that is really on screen.
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    // The name must exist in the loaded window, because the lookup result is used without a check.
    QString text(const QString &objectName) const { return harness.find(objectName)->property("text").toString(); }

    // Members are destroyed in reverse order, so the engine and its views go before the model they
    // read.
    ProjectsViewModel projects{service};
    QmlHarness harness;
    QTemporaryDir folder;
};

// Covers the outcomes of a chip in one window: a listed project, an unknown id with a fallback
// title, an unknown id without one, and listed projects whose emoji cannot be shown. It then
// empties and refills the list to see the same chips follow it.
TEST_F(ProjectViewsTest, ChipsShowTheProjectTheFallbackOrNothing)
{
    QQuickWindow *window = load(R"(
import TuvoCortivane
import TuvoCortivane.ProjectList
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    width: 420
    height: 260
    visible: true
    property string opened
    ColumnLayout {
        x: 16; y: 16
        spacing: 10
        ProjectChip { objectName: "known"; projectId: "3f9a2c4e-1b7d-4e8f-a0c6-5d2b9e1f7a30"; canOpen: true
                      onOpenProject: id => opened = id }
        ProjectChip { objectName: "fallback"; projectId: "00000000-0000-4000-8000-0000000000ff"; fallbackEntryTitle: "Standup" }
        ProjectChip { objectName: "nothing"; projectId: "00000000-0000-4000-8000-0000000000ff" }
        RowLayout {
            spacing: 8
            ProjectChip { objectName: "letters"; projectId: "A1B2C3D4-0000-4000-8000-00000000BEEF" }
            ProjectChip { objectName: "spaces"; projectId: "C0FFEE00-0000-4000-8000-0000000000B2" }
        }
        ProjectChip { objectName: "arabic"; projectId: "D00D0000-0000-4000-8000-0000000000C3"; canOpen: true }
        Label { text: "Above: a chip, a fallback, nothing, two folder symbols, right-to-left" }
    }
}
)");
    ASSERT_NE(window, nullptr);
    // Fetches the state object behind a chip; the cast gives null if the property holds another
    // type.
    auto chipState = [&](const char *name) {
        return qobject_cast<ProjectChipState *>(harness.find(QString::fromLatin1(name))->property("chipState").value<QObject *>());
    };

    ProjectChipState *known = chipState("known");
    ASSERT_NE(known, nullptr);
    EXPECT_TRUE(known->showsChip());
    EXPECT_EQ(known->name(), u"Garden shed"_s);
    EXPECT_EQ(known->emoji(), u"🏡"_s);
    EXPECT_EQ(known->toolTip(), u"Open \u201CGarden shed\u201D"_s);
    // The project's green, deepened until its words read on its own tint.
    const QColor ground = Palette::over(known->backgroundColor(), Palette::shared().window());
    // The chip's background is translucent, so contrast is measured against that tint laid over
    // the window colour, not against the tint alone. The 0.01 leaves room for rounding.
    EXPECT_GE(Palette::contrastRatio(known->color(), ground), Palette::readableRatio - 0.01);
    // Deepening may change lightness but not the colour family: 0.02 on the 0 to 1 hue scale is
    // about 7 degrees.
    EXPECT_NEAR(known->color().hslHueF(), QColor(u"#50C878"_s).hslHueF(), 0.02);
    // Hovering raises the tint's opacity from 0.18 to 0.3, and leaving must bring it back.
    known->setHovered(true);
    EXPECT_NEAR(known->backgroundColor().alphaF(), 0.3, 0.01);
    known->setHovered(false);
    EXPECT_NEAR(known->backgroundColor().alphaF(), 0.18, 0.01);
    QQuickItem *button = findVisual(harness.findItem(u"known"_s), u"projectChipButton"_s);
    ASSERT_NE(button, nullptr);
    // The click wants window coordinates, so the button's own centre is mapped to the scene first.
    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    // The QML passed the id in lower case; the signal hands back the upper-case form.
    EXPECT_EQ(window->property("opened").toString(), QString::fromLatin1(shedId));

    // The fallback and nothing chips share one unknown id and differ only in fallbackEntryTitle,
    // which decides between a line of text and a hidden item.
    ProjectChipState *fallback = chipState("fallback");
    EXPECT_FALSE(fallback->showsChip());
    EXPECT_EQ(fallback->fallbackText(), u"from · Standup"_s);
    EXPECT_TRUE(harness.findItem(u"fallback"_s)->isVisible());
    EXPECT_FALSE(harness.findItem(u"nothing"_s)->isVisible());

    // Neither "ab" nor three spaces counts as an emoji, so the state reports an empty one and the
    // folder symbol takes its place. These chips also leave canOpen unset.
    for (const char *name : {"letters", "spaces"}) {
        ProjectChipState *chip = chipState(name);
        EXPECT_TRUE(chip->showsChip()) << name;
        EXPECT_EQ(chip->emoji(), QString()) << name;
        EXPECT_TRUE(findVisual(harness.findItem(QString::fromLatin1(name)), u"projectChipFolder"_s)->isVisible()) << name;
        // Inert: no open, no brightening, the bare name as tooltip.
        EXPECT_EQ(chip->toolTip(), chip->name()) << name;
        QSignalSpy opened(chip, &ProjectChipState::openProject);
        chip->setHovered(true);
        EXPECT_FALSE(chip->isHovering()) << name;
        // Calling open() directly bypasses the disabled button, so this checks the guard in the
        // state itself.
        chip->open();
        EXPECT_TRUE(opened.isEmpty()) << name;
    }
    EXPECT_FALSE(findVisual(harness.findItem(u"letters"_s), u"projectChipButton"_s)->isEnabled());

    // The list changing redraws the chips: a project deleted elsewhere leaves the fallback-less chip empty.
    backend.on("GET", "/rest/v1/projects", ScriptedReply::json(200, Json::array()));
    // The new reply takes over the route, and loading again is what makes the chips look at the
    // list anew.
    runTask(projects.load());
    EXPECT_FALSE(known->showsChip());
    EXPECT_FALSE(harness.findItem(u"known"_s)->isVisible());
    backend.on("GET", "/rest/v1/projects",
               ScriptedReply::json(200, Json::array({projectRow(shedId, "Garden shed", "🏡", "#50C878"),
                                                     projectRow(lettersId, "Letters only", "ab", "#4A90E2"),
                                                     projectRow(spacesId, "Spaces only", "   ", "#E74C3C"),
                                                     projectRow(arabicId, "مشروع الحديقة الكبيرة", "🌳", "#9B59B6")})));
    runTask(projects.load());
    // The chips have to be back before the grab, or the saved picture would show an emptied
    // window.
    ASSERT_TRUE(test::waitUntil([&] { return harness.findItem(u"known"_s)->isVisible(); }, 5000));
    EXPECT_FALSE(harness.saveGrab(u"project-chips"_s).isEmpty());
}

// Walks the filter from no choice to a chosen project, back to none, and then to an id that is not
// in the list, checking the menu state and the drawn label at each stop.
TEST_F(ProjectViewsTest, FilterMenuTicksItsChoiceAndTintsItsLabel)
{
    QQuickWindow *window = load(R"(
import TuvoCortivane
import TuvoCortivane.ProjectList
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 460
    height: 300
    visible: true
    ProjectFilterMenu { objectName: "filter"; x: 16; y: 16 }
}
)");
    ASSERT_NE(window, nullptr);
    auto *filter = qobject_cast<ProjectFilterMenuState *>(harness.find(u"filter"_s)->property("menuState").value<QObject *>());
    ASSERT_NE(filter, nullptr);
    QObject *popup = harness.find(u"projectFilterPopup"_s);
    ASSERT_NE(popup, nullptr);

    EXPECT_TRUE(filter->isAllProjectsTicked());
    EXPECT_EQ(text(u"projectFilterLabel"_s), QString());
    // With nothing chosen the symbol shares the label's colour and the label has no text.
    EXPECT_EQ(harness.find(u"projectFilterSymbol"_s)->property("color").value<QColor>(),
              harness.find(u"filter"_s)->property("labelColor").value<QColor>());
    QMetaObject::invokeMethod(popup, "open");
    // A popup reports opened only once it is fully open, so this is polled instead of read at
    // once.
    ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }, 5000));
    EXPECT_TRUE(harness.findItem(u"projectFilterAllTick"_s)->isVisible());
    const QVariantList entries = filter->projectEntries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].toMap()[u"title"_s].toString(), u"🏡 Garden shed"_s);
    // The menu puts the stored emoji, one space and the name together without trimming: three
    // blanks plus the separator make the four leading spaces. The chip treats the same emoji as
    // missing.
    EXPECT_EQ(entries[2].toMap()[u"title"_s].toString(), u"    Spaces only"_s);
    EXPECT_FALSE(harness.saveGrab(u"project-filter-all"_s).isEmpty());

    filter->chooseProject(QString::fromLatin1(arabicId));
    EXPECT_FALSE(filter->isAllProjectsTicked());
    EXPECT_TRUE(filter->projectEntries()[3].toMap()[u"ticked"_s].toBool());
    EXPECT_EQ(text(u"projectFilterLabel"_s), u"مشروع الحديقة الكبيرة"_s);
    // The tint for an active filter is fixed: this project's own colour is #9B59B6, yet the label
    // does not take it.
    EXPECT_EQ(harness.find(u"filter"_s)->property("labelColor").value<QColor>(), QColor(u"#e51195"_s));
    QMetaObject::invokeMethod(popup, "close");
    QMetaObject::invokeMethod(popup, "open");
    ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }, 5000));
    EXPECT_FALSE(harness.findItem(u"projectFilterAllTick"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"project-filter-chosen"_s).isEmpty());

    // Choosing the ticked project clears the filter; a deleted project keeps the tint but shows no name.
    filter->chooseProject(QString::fromLatin1(arabicId));
    EXPECT_TRUE(filter->isAllProjectsTicked());
    // An id missing from the list is still a selection, so the tint stays while the name lookup
    // yields nothing.
    filter->setSelectionText(u"00000000-0000-4000-8000-0000000000ff"_s);
    EXPECT_EQ(text(u"projectFilterLabel"_s), QString());
    EXPECT_EQ(harness.find(u"filter"_s)->property("labelColor").value<QColor>(), QColor(u"#e51195"_s));
}

TEST(InviteToTaskSheetAddressTest, OnlyTheTrimmedAddressCounts)
{
    const struct
    {
        const char *address;
        bool valid;
    } cases[] = {{"a@b", false},      {"a@b.c", true},   {"  a@b.c \n", true}, {"a@b.c.", false},
                 {"ab.c", false},     {"a@bc", false},   {"a.b@c", true},      {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(InviteToTaskSheetState::isValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
}

// Follows one invitation through an invalid address, a send held in flight, a failure and a
// successful retry.
TEST_F(ProjectViewsTest, InviteSheetSendsOnceAndShowsTheFailure)
{
    InviteToTaskSheetState sheet;
    sheet.setTaskTitle(u"Order cedar boards for the roof 🪵"_s);
    Gate gate;
    QStringList sent;
    // The handler's result: a text is the failure to show, an empty optional means success.
    std::optional<QString> answer = u"That address can’t receive invitations."_s;
    // The outer lambda only starts the inner one, whose arguments are kept in the coroutine frame.
    // Captures would live in the temporary closure and be gone when the body resumes.
    sheet.setOnSend([&](QString email) -> QCoro::Task<std::optional<QString>> {
        // Values only: this body runs as a coroutine past its first suspension.
        return [](Gate held, QStringList *log, std::optional<QString> *reply, QString address)
                   -> QCoro::Task<std::optional<QString>> {
            // Logged before the wait, so sent counts attempts that are still in flight.
            log->append(address);
            co_await held;
            // Read after the gate opens, so the value of answer at that moment decides the
            // outcome.
            co_return *reply;
        }(gate, &sent, &answer, std::move(email));
    });
    QSignalSpy dismissed(&sheet, &InviteToTaskSheetState::dismissRequested);

    QQuickWindow *window = load(R"(
import TuvoCortivane
import TuvoCortivane.Actions
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    width: 420
    height: 260
    visible: true
    property var sheetState: null
    InviteToTaskSheet { objectName: "sheet"; sheet: sheetState }
}
)");
    ASSERT_NE(window, nullptr);
    // The property starts as null and is filled after loading, so the sheet's bindings must follow
    // the change.
    window->setProperty("sheetState", QVariant::fromValue<QObject *>(&sheet));
    QObject *send = harness.find(u"inviteSendButton"_s);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(text(u"inviteExplanation"_s),
              u"They'll get an email with the task \u201COrder cedar boards for the roof 🪵\u201D. When they join Tuvo it's on their list."_s);

    sheet.setEmail(u"a@b"_s);
    EXPECT_FALSE(send->property("enabled").toBool());
    // Goes past the disabled button to show that submit() itself refuses an invalid address.
    sheet.submit();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(harness.saveGrab(u"invite-sheet-invalid"_s).isEmpty());

    sheet.setEmail(u" a@b.c "_s);
    EXPECT_TRUE(send->property("enabled").toBool());
    QQuickItem *field = harness.findItem(u"inviteEmailField"_s);
    field->forceActiveFocus();
    // Return sends only from the focused field, hence the focus call before it.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(gate.isWaiting());
    EXPECT_EQ(send->property("text").toString(), u"Sending…"_s);
    EXPECT_FALSE(send->property("enabled").toBool());
    sheet.submit();
    EXPECT_EQ(sent, QStringList{u"a@b.c"_s}) << "one send at a time, trimmed";
    EXPECT_FALSE(harness.saveGrab(u"invite-sheet-sending"_s).isEmpty());

    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return !sheet.isSending(); }, 5000));
    EXPECT_TRUE(harness.findItem(u"inviteError"_s)->isVisible());
    EXPECT_EQ(text(u"inviteError"_s), u"That address can’t receive invitations."_s);
    // Trimming applies to the address that is sent; the field keeps what was typed.
    EXPECT_EQ(sheet.email(), u" a@b.c "_s);
    EXPECT_TRUE(send->property("enabled").toBool());
    EXPECT_TRUE(dismissed.isEmpty());
    EXPECT_FALSE(harness.saveGrab(u"invite-sheet-failed"_s).isEmpty());

    // The gate stays open after its release, so the retry runs through without another one.
    answer.reset();
    sheet.submit();
    ASSERT_TRUE(test::waitUntil([&] { return dismissed.size() == 1; }, 5000));
    EXPECT_FALSE(sheet.hasError());

    // Escape raises a second dismissal request. The sheet only asks; closing is left to its owner.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(dismissed.size(), 2);
}

} // namespace project_views
} // namespace quorvel::test
