/*
 * Draws the dictation page in a real window over a scripted backend and checks what a user would
 * see and click: history rows, copy buttons, row menus, the auto-insert banner and the dictionary
 * tab. Models and stores live in the fixture; show() builds the page object over them, hands it to
 * the QML window and lets events run. Tests then find items by name, send signals, keys or clicks,
 * and let events run again before they look, because bindings and replies arrive through the event
 * loop. Timed behaviour follows the fixture's clock, which moves when a test advances it. The last
 * tests use the page object without drawing it.
 */
#include "SignedInGatewayFixture.h"

#include "../notes/NoteViewHost.h"
#include "QmlHarness.h"
#include "WindowReadability.h"

#include "account/ProfileGateway.h"
#include "components/OnDemandPopup.h"
#include "dictation/DictationHistoryView.h"
#include "dictation/DictationHistoryViewModel.h"
#include "dictation/DictationService.h"
#include "dictation/DictionaryViewModel.h"
#include "dictation/LocalDictationHistoryStore.h"
#include "dictation/RecentDictationsStore.h"
#include "shortcuts/GlobalShortcutName.h"
#include "shortcuts/InMemoryShortcutRegistry.h"

#include "desktopapps/DesktopAppLookup.h"
#include "support/DateCoding.h"
#include "support/UuidSource.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// The window starts with a null page, so it can load first; show() sets pageState afterwards and
// the view picks it up through the binding.
const QByteArray dictationPageHost = R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Dictation
import QtQuick

Window {
    id: dictationPageHost
    width: 820
    height: 560
    visible: true
    color: Palette.window
    property DictationHistoryViewState pageState: null
    DictationHistoryView {
        anchors.fill: parent
        page: dictationPageHost.pageState
    }
}
)";

// Matches the ids written out in the tests: renderedId(1) is the one ending in 000000000001, which
// the hover calls pass to the page.
QUuid renderedId(int n)
{
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
}

class DictationHistoryViewRenderTest : public SignedInGatewayTest
{
protected:
    DictationHistoryViewRenderTest()
    {
        signIn();
        // The dismissal is static and outlives a page, so without this reset a test that hides the
        // banner would hide it for the tests after it.
        DictationHistoryView::resetBannerForTests();
    }

    // Shows the page over the backend double; `trusted` answers the auto-insert check.
    void show(bool trusted = true)
    {
        // The values go by position: after the clock come the auto-insert check, the pending
        // dictionary request, the copy action, the launch arguments, the application, and the two
        // openers. Copies land in clipboard, and the openers just count, so neither the desktop's
        // clipboard nor another window is touched.
        view = std::make_unique<DictationHistoryView>(DictationHistoryView::Collaborators{
            &historyModel, &dictionaryModel, shortcuts, notifications, clock, [trusted] { return trusted; },
            [] { return false; }, [this](const QString &text) { clipboard = text; }, {}, nullptr,
            [this] { ++settingsOpens; }, [this] { ++autoInsertSheets; }});
        window = loadNoteViewHost(harness, temp, dictationPageHost);
        ASSERT_TRUE(window);
        window->setProperty("pageState", QVariant::fromValue(view.get()));
        settle();
    }
    static void settle()
    {
        // Handling one event can post others, such as a binding update followed by a new layout,
        // so a single pass is not enough. Ten passes take no set amount of time: for replies and
        // animations the tests use waitUntil.
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
    }
    // Gives null when nothing of that name is drawn; shown(), actionable() and textOf() turn that
    // into false or an empty string.
    QQuickItem *item(const QString &name) const { return findVisualItem(window, name); }
    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // An entry of a row's context menu (the menu is not in the drawn tree until it opens).
    // The row's menu is made when it is first opened: asking for an entry of it makes it, as a right click does.
    QObject *menuEntry(int row, const QString &name) const
    {
        QQuickItem *rowItem = item(u"dictationRow%1"_s.arg(row));
        auto *menu = rowItem ? rowItem->findChild<OnDemandPopup *>() : nullptr;
        // The entry's full name is built from the row and the suffix: row 0 with MenuDelete is
        // dictationRow0MenuDelete. It is searched among the row's child objects, since a closed
        // menu is not among the drawn items.
        return menu && menu->make() ? rowItem->findChild<QObject *>(u"dictationRow%1"_s.arg(row) + name) : nullptr;
    }
    // Shown and taking clicks: the row's copy button fades instead of hiding.
    bool actionable(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible() && found->isEnabled();
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    void save(const QString &name)
    {
        // The picture is kept for a person to look at; the test itself asks just that it could be
        // written.
        const QString path = harness.saveGrab(name);
        EXPECT_FALSE(path.isEmpty());
    }
    DictationRecord record(int n, qint64 secondsAgo, const QString &text) const
    {
        DictationRecord dictation;
        dictation.id = renderedId(n);
        dictation.cleanedText = text;
        dictation.createdAt = clock.now().addSecs(-secondsAgo);
        return dictation;
    }
    void setCloudSync(bool on) { service.setUserProfile(UserProfile::fromJson(profileRow({{"dictation_cloud_sync", on}}))); }

    // Declared in the order of use: the stores before the two models, and the models before the
    // page that points to them. The harness comes after the page, so it is destroyed first, while
    // the page still exists.
    QTemporaryDir temp;
    LocalDictationHistoryStore history{temp.path() + u"/Quorvel"_s, clock};
    DictationService dictations{service};
    RecentDictationsStore recent{{service, dictations, history}};
    InMemoryDesktopAppLookup apps;
    InMemoryShortcutRegistry shortcuts{standard};
    ProfileGateway profiles{service};
    DictationHistoryViewModel historyModel{{service, dictations, history, recent, apps, clock}};
    DictionaryViewModel dictionaryModel{{service, profiles, clock}};
    // Empty until show() runs, which lets a test prepare replies, records and shortcuts before the
    // page first reads them.
    std::unique_ptr<DictationHistoryView> view;
    QString clipboard;
    int settingsOpens = 0;
    int autoInsertSheets = 0;
    QmlHarness harness;
    QQuickWindow *window = nullptr;
};

TEST_F(DictationHistoryViewRenderTest, LoadingThenADictationAndAPolishRow)
{
    int served = 0;
    backend.on("GET", "/rest/v1/dictations", [&](const RecordedRequest &request) {
        ScriptedReply reply = ScriptedReply::json(
            200, Json::array({{{"id", "00000000-0000-4000-8000-000000000001"},
                               {"cleaned_text", "Let's move the design review to Thursday afternoon, and invite Priya."},
                               {"raw_text", "lets move the design review to thursday afternoon and invite priya"},
                               {"language", "en"},
                               {"app_name", "Slack"},
                               {"created_at", DateCoding::formatInternetDateTime(clock.now().addSecs(-300)).toStdString()}}}));
        // Holds back the first history read so that the loading state can be seen. The query is
        // tested before the counter moves, so reads with another limit are neither held nor
        // counted.
        reply.hold = request.rawQuery.endsWith("limit=200") && served++ == 0;
        return reply;
    });
    // Gives the polish below the id 2, apart from the backend row's id 1.
    SequentialUuidSource uuids{{renderedId(2)}};
    show();
    // The request must have reached the backend double before the loading line is checked and
    // before held replies are released.
    ASSERT_TRUE(test::waitUntil([&] { return served == 1; }, 5000));
    settle();
    EXPECT_TRUE(shown(u"dictationLoading"_s));
    // Nineteen characters are exactly "Press Super+Shift+D"; the rest of the sentence is left
    // open.
    EXPECT_EQ(textOf(u"dictationIntroLine"_s).left(19), u"Press Super+Shift+D"_s);
    save(u"dictation-loading"_s);

    // The polish enters the local history while the backend read is still held, and must be in the
    // list once the reply is let go. At 86400 seconds old it sorts below the backend row of 300
    // seconds.
    history.append(DictationRecord::polish(u"teh quartely numbers are in"_s, u"The quarterly numbers are in."_s,
                                           u"org.gnome.TextEditor"_s, u"Text Editor"_s, clock.now().addSecs(-86400), uuids));
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return !historyModel.isLoading(); }, 5000));
    settle();
    EXPECT_FALSE(shown(u"dictationLoading"_s));
    EXPECT_EQ(textOf(u"dictationRow0App"_s), u"Slack"_s);
    EXPECT_EQ(textOf(u"dictationRow0Time"_s), u"5 minutes ago"_s);
    EXPECT_EQ(textOf(u"dictationRow1Time"_s), u"yesterday"_s);
    EXPECT_TRUE(shown(u"dictationRow1Polished"_s));
    EXPECT_FALSE(shown(u"dictationRow0Polished"_s));
    EXPECT_TRUE(shown(u"dictationRow1Fallback"_s)) << "the editor is not installed here";

    EXPECT_EQ(textOf(u"dictationRow0Language"_s), u"EN"_s);
    // The polish was made without a language, so its row shows no language label, while row 0
    // shows "en" in capitals.
    EXPECT_FALSE(shown(u"dictationRow1Language"_s));
    EXPECT_FALSE(actionable(u"dictationRow0Copy"_s)) << "no copy button without the pointer";

    // Hovering is reported to the page by record id, so the test does not depend on where the
    // desktop's pointer is.
    view->hoverEntered(u"00000000-0000-4000-8000-000000000001"_s);
    settle();
    EXPECT_TRUE(actionable(u"dictationRow0Copy"_s));
    EXPECT_FALSE(actionable(u"dictationRow1Copy"_s));
    EXPECT_EQ(item(u"dictationRow0Copy"_s)->property("tip").toString(), u"Copy"_s);
    // Sends the button's own signal, which runs its handler at once without a mouse event.
    QMetaObject::invokeMethod(item(u"dictationRow0Copy"_s), "clicked");
    // With the pointer gone, the copied state alone keeps the button up, which the next checks
    // rely on.
    view->hoverLeft(u"00000000-0000-4000-8000-000000000001"_s);
    settle();
    EXPECT_EQ(clipboard, u"Let's move the design review to Thursday afternoon, and invite Priya."_s);
    EXPECT_TRUE(actionable(u"dictationRow0Copy"_s)) << "the check mark stays while copied";
    EXPECT_EQ(item(u"dictationRow0Copy"_s)->property("tip").toString(), u"Copied"_s);
    EXPECT_EQ(item(u"dictationRow0Copy"_s)->property("symbol").toString(), u"checkmark"_s);
    // The button fades in over 0.12 s of real time; the picture wants it there.
    EXPECT_TRUE(test::waitUntil([&] { return item(u"dictationRow0Copy"_s)->opacity() == 1.0; }, 3000));
    save(u"dictation-rows"_s);

    // The menu's second copy takes the raw words and moves the check mark; its title follows the kind.
    EXPECT_EQ(item(u"dictationRow0"_s)->findChild<QObject *>(u"dictationRow0MenuCopyOriginal"_s), nullptr)
        << "no row makes its menu before it is opened";
    // Asking for an entry makes that row's menu, so this line has to come after the check that
    // none exists yet.
    ASSERT_TRUE(menuEntry(0, u"MenuCopyOriginal"_s) && menuEntry(1, u"MenuCopyOriginal"_s));
    EXPECT_EQ(menuEntry(0, u"MenuCopyOriginal"_s)->property("text").toString(), u"Copy raw transcript"_s);
    EXPECT_EQ(menuEntry(1, u"MenuCopyOriginal"_s)->property("text").toString(), u"Copy original"_s);
    // The second copy comes 1000 ms after the first. The 1499 ms that follow pass the first copy's
    // end at 1500 ms, so a timer left over from it would clear the new mark too early; the mark
    // has to last until 2500 ms.
    clock.advance(1000ms);
    QMetaObject::invokeMethod(menuEntry(1, u"MenuCopyOriginal"_s), "triggered");
    settle();
    EXPECT_EQ(clipboard, u"teh quartely numbers are in"_s);
    EXPECT_FALSE(actionable(u"dictationRow0Copy"_s)) << "only the last row copied shows the check mark";
    EXPECT_TRUE(actionable(u"dictationRow1Copy"_s));
    clock.advance(1499ms);
    settle();
    EXPECT_TRUE(actionable(u"dictationRow1Copy"_s)) << "1.5 s from the latest copy";
    clock.advance(1ms);
    settle();
    EXPECT_FALSE(actionable(u"dictationRow1Copy"_s));
}

TEST_F(DictationHistoryViewRenderTest, AProgramOfAnotherComputerShowsTheSymbolAndDeleteIsInTheMenu)
{
    setCloudSync(false);
    DictationRecord mac = record(1, 120, u"Ship it on Friday."_s);
    // Has an app name but an id that the lookup does not know, so the row keeps the name and shows
    // the fallback symbol.
    mac.appBundleId = u"com.tinyspeck.slackmacgap"_s;
    mac.appName = u"Slack"_s;
    DictationRecord here = record(2, 240, u"Draft the release notes."_s);
    // The other way round: an installed program but no app name in the record. The row gets the
    // icon and still reads "Unknown app", as the name is not taken from the program.
    here.appBundleId = u"org.gnome.TextEditor"_s;
    DictationRecord nameless = record(3, 360, {});
    // At 120, 240 and 360 seconds old they become rows 0, 1 and 2.
    for (const DictationRecord &r : {mac, here, nameless})
        history.append(r);
    QTemporaryDir icons;
    // A real image is written because the page loads and draws it; a path alone would leave
    // nothing to see in the saved picture.
    QImage icon(52, 52, QImage::Format_ARGB32);
    icon.fill(QColor(u"#3b82f6"_s));
    ASSERT_TRUE(icon.save(icons.filePath(u"editor.png"_s)));
    // Must be added before show(), so that the program is known when the rows are first made.
    apps.add(u"org.gnome.TextEditor"_s, DesktopApp{u"org.gnome.TextEditor"_s, u"Text Editor"_s, icons.filePath(u"editor.png"_s)});
    show();
    ASSERT_TRUE(test::waitUntil([&] { return historyModel.records().size() == 3; }, 5000));
    settle();
    EXPECT_TRUE(shown(u"dictationRow0Fallback"_s)) << "a macOS bundle id names nothing installed here";
    EXPECT_FALSE(shown(u"dictationRow1Fallback"_s));
    EXPECT_EQ(textOf(u"dictationRow1App"_s), u"Unknown app"_s);
    EXPECT_EQ(textOf(u"dictationRow2Text"_s), QString());
    EXPECT_FALSE(item(u"dictationRow0Delete"_s)) << "no delete button: the menu deletes";

    // The id ending in 3 is the record without text, shown as row 2; hovering brings up its copy
    // button.
    view->hoverEntered(u"00000000-0000-4000-8000-000000000003"_s);
    settle();
    QMetaObject::invokeMethod(item(u"dictationRow2Copy"_s), "clicked");
    EXPECT_EQ(clipboard, QString()) << "a record without text copies an empty string";

    ASSERT_TRUE(menuEntry(0, u"MenuDelete"_s));
    QMetaObject::invokeMethod(menuEntry(0, u"MenuDelete"_s), "triggered");
    ASSERT_TRUE(test::waitUntil([&] { return historyModel.records().size() == 2; }, 5000));
    settle();
    // With the newest record gone the others move up, so the former row 1 is now row 0.
    EXPECT_EQ(textOf(u"dictationRow0Text"_s), u"Draft the release notes."_s);
    save(u"dictation-rows-icons"_s);
}

// The row's menu is made at the first right click and opens where it was given: at the pointer, over the row.
TEST_F(DictationHistoryViewRenderTest, TheRowMenuMadeAtTheFirstRightClickOpensAtThePointer)
{
    setCloudSync(false);
    history.append(record(1, 120, u"Ship it on Friday."_s));
    history.append(record(2, 240, u"Draft the release notes, and put the long list of fixes first."_s));
    show();
    ASSERT_TRUE(test::waitUntil([&] { return historyModel.records().size() == 2; }, 5000));
    settle();
    QQuickItem *row = item(u"dictationRow1"_s);
    ASSERT_NE(row, nullptr);
    auto *menu = row->findChild<OnDemandPopup *>();
    ASSERT_NE(menu, nullptr);
    // The popup's holder exists from the start, but the menu in it does not: the right click below
    // has to make it and open it in one go.
    ASSERT_EQ(menu->item(), nullptr);
    // The middle of the row in window coordinates, well away from its edges, so that the menu's
    // corner can be compared with the click.
    const QPoint click = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
    // A synthesised click moves no pointer: the desktop's pointer is put where it clicks, as a real click has it.
    QCursor::setPos(window->mapToGlobal(click));
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, click);
    // Waits for the opened property and not just for the item, since the menu exists before it has
    // finished opening.
    ASSERT_TRUE(test::waitUntil([&] { return menu->item() && menu->item()->property("opened").toBool(); }, 5000));
    settle();
    QQuickItem *drawn = menu->item()->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(drawn, nullptr);
    const QPointF corner = drawn->mapToScene(QPointF(0, 0));
    // The corner measured is that of the menu's content, which sits inside the menu's padding; 16
    // pixels leave room for that.
    EXPECT_NEAR(corner.x(), click.x(), 16) << "the menu opens at the pointer";
    EXPECT_NEAR(corner.y(), click.y(), 16);
    save(u"dictation-row-menu"_s);
}

TEST_F(DictationHistoryViewRenderTest, TheSettingsLinkOpensTheDictationSettings)
{
    setCloudSync(false);
    show();
    ASSERT_TRUE(shown(u"dictationSettingsLink"_s));
    QMetaObject::invokeMethod(item(u"dictationSettingsLink"_s), "clicked");
    EXPECT_EQ(settingsOpens, 1);
}

TEST_F(DictationHistoryViewRenderTest, EmptyAndNoMatch)
{
    // With sync off and an empty store the list is empty without a request, so the empty state is
    // there right after show().
    setCloudSync(false);
    show();
    EXPECT_TRUE(shown(u"dictationEmptyTitle"_s));
    EXPECT_EQ(textOf(u"dictationEmptyInstruction"_s), u"Open any app, click into a text field, and press Super+Shift+D to try it."_s);
    EXPECT_FALSE(shown(u"autoInsertBanner"_s));
    save(u"dictation-empty"_s);

    // A search text changes which message is right even with no records at all: the no-match line
    // takes the place of the empty title.
    historyModel.setSearchText(u"invoice"_s);
    settle();
    EXPECT_TRUE(shown(u"dictationNoMatch"_s));
    EXPECT_EQ(textOf(u"dictationNoMatch"_s), u"No dictations match “invoice”"_s);
    EXPECT_FALSE(shown(u"dictationEmptyTitle"_s));
    save(u"dictation-no-match"_s);
}

// The page's tabs share their bar's width: each title shows whole at the narrowest pane and a wide one.
TEST_F(DictationHistoryViewRenderTest, TheTabsShowTheirTitlesWhole)
{
    show();
    for (const int width : {402, 1100}) {
        // The same window is resized instead of made anew, so the tabs also have to lay themselves
        // out again.
        window->setWidth(width);
        settle();
        for (const QString &tab : {u"dictationTabHistory"_s, u"dictationTabDictionary"_s}) {
            QQuickItem *segment = item(tab);
            ASSERT_TRUE(segment) << tab.toStdString();
            // The title is the tab's content item, and its truncated property is true once the
            // text is elided. The check of the whole bar below also catches text cut off in
            // another way.
            auto *title = segment->property("contentItem").value<QQuickItem *>();
            ASSERT_TRUE(title);
            EXPECT_FALSE(title->property("truncated").toBool()) << width << " " << title->property("text").toString().toStdString();
        }
        EXPECT_EQ(WindowReadability::cutTexts(item(u"dictationTabs"_s)), QStringList()) << width;
    }
}

TEST_F(DictationHistoryViewRenderTest, ErrorRowWithRetryAndTheAutoInsertBanner)
{
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(503, {{"message", "Service unavailable"}}));
    // Taken away before the page is shown; the intro line then has a dash where the keys would
    // stand. The eight characters compared are "Press — ".
    shortcuts.setShortcut(GlobalShortcutName::startDictation, std::nullopt);
    // The auto-insert check answers false here, which is what brings up the banner.
    show(false);
    ASSERT_TRUE(test::waitUntil([&] { return !historyModel.loadErrorText().isEmpty(); }, 5000));
    settle();
    EXPECT_TRUE(shown(u"dictationErrorRow"_s));
    EXPECT_EQ(textOf(u"dictationErrorRowText"_s),
              u"Couldn't load your dictations. The server had a problem. Try again in a moment."_s);
    EXPECT_FALSE(shown(u"dictationEmpty"_s)) << "no \"No dictations yet\" under the error row";
    EXPECT_TRUE(shown(u"autoInsertBanner"_s));
    EXPECT_EQ(textOf(u"dictationIntroLine"_s).left(8), u"Press — "_s);
    save(u"dictation-error"_s);

    // The button asks for the set-up sheet and leaves the banner alone, since the permission has
    // not been given yet.
    QMetaObject::invokeMethod(item(u"autoInsertBannerButton"_s), "clicked");
    EXPECT_EQ(autoInsertSheets, 1) << "Enable auto-insert shows the set-up sheet";
    EXPECT_TRUE(shown(u"autoInsertBanner"_s)) << "until a later check passes";

    // Hiding it is remembered outside the page object, so later pages of the same run see it too.
    view->dismissBanner();
    settle();
    EXPECT_FALSE(shown(u"autoInsertBanner"_s));
    EXPECT_TRUE(DictationHistoryView::bannerDismissedThisLaunch());
}

TEST_F(DictationHistoryViewRenderTest, DictionaryWithAnInputErrorWhileSaving)
{
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, Json::array()));
    backend.on("GET", "/rest/v1/profiles",
               ScriptedReply::json(200, profileRow({{"custom_vocabulary", {"Quorvel", "Priya", "Kubernetes"}},
                                                   {"vocabulary_replacements", Json::array({{{"from", "tah vee"}, {"to", "Tavi"}}})}})));
    // The held reply keeps the save under way, so that the state "saving" lasts while the input
    // error is checked.
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::heldUntilReleased(ScriptedReply::oneRowChanged()));
    show();
    // The page listens for this notification and changes to the dictionary tab, so no tab is
    // clicked or set here.
    notifications.post(u"Quorvel.OpenDictionary"_s);
    settle();
    EXPECT_EQ(view->tab(), u"Dictionary"_s);
    EXPECT_EQ(view->searchPrompt(), u"Search dictionary"_s);
    ASSERT_TRUE(test::waitUntil([&] { return dictionaryModel.words().size() == 3; }, 5000));

    // An empty second argument adds a plain word; two texts add a replacement. The result says
    // whether the entry was accepted.
    EXPECT_TRUE(dictionaryModel.addEntry(u"Cortivane"_s, {}));
    // The save waits on the test clock, so it does not begin until the clock is moved; 900 ms is
    // enough for it.
    clock.advance(900ms);
    ASSERT_TRUE(test::waitUntil([&] { return dictionaryModel.saveStateName() == u"saving"_s; }, 5000));
    // The two sides differ in case alone and count as identical. The refusal sets the hint and
    // does not disturb the save already under way.
    EXPECT_FALSE(dictionaryModel.addEntry(u"Tavi"_s, u"tavi"_s));
    settle();
    EXPECT_EQ(textOf(u"dictionaryHint"_s), u"The two sides are identical — add it as a word instead."_s);
    EXPECT_TRUE(shown(u"dictionaryWord0"_s));
    EXPECT_TRUE(shown(u"dictionaryReplacement0"_s));
    save(u"dictionary-input-error-saving"_s);
    // The write must have arrived before the release; otherwise no reply would be held yet to let
    // go.
    ASSERT_TRUE(test::waitUntil([&] { return !backend.requestsTo("PATCH", "/rest/v1/profiles").isEmpty(); }, 5000));
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return dictionaryModel.saveStateName() == u"saved"_s; }, 5000));

    // A write the backend refuses: the triangle, its reason as the tooltip, the entries as edited.
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::json(500, {{"message", "profiles are read-only"}}));
    EXPECT_TRUE(dictionaryModel.addEntry(u"Tuvo"_s, {}));
    clock.advance(900ms);
    ASSERT_TRUE(test::waitUntil([&] { return dictionaryModel.saveStateName() == u"error"_s; }, 5000));
    settle();
    EXPECT_TRUE(shown(u"dictionarySaveError"_s));
    EXPECT_FALSE(item(u"dictionarySaveError"_s)->property("tooltipText").toString().isEmpty());
    EXPECT_TRUE(shown(u"dictionaryWord3"_s)) << "four words on screen";
    save(u"dictionary-save-error"_s);
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// A word reached by the keys shows its Delete as hovering would, and the Delete key removes it.
TEST_F(DictationHistoryViewRenderTest, AWordReachedByTheKeysShowsItsDeleteAndTheDeleteKeyRemovesIt)
{
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, Json::array()));
    backend.on("GET", "/rest/v1/profiles",
               ScriptedReply::json(200, profileRow({{"custom_vocabulary", {"Quorvel", "Priya", "Kubernetes"}},
                                                   {"vocabulary_replacements", Json::array({{{"from", "tah vee"}, {"to", "Tavi"}}})}})));
    // Removing a word also writes the profile, so this write is given an answer.
    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::oneRowChanged());
    show();
    view->setTab(u"Dictionary"_s);
    // Waits for editable as well as for the words, since the Delete key below changes the list.
    ASSERT_TRUE(test::waitUntil([&] { return dictionaryModel.words().size() == 3 && dictionaryModel.editable(); }, 5000));
    settle();
    QQuickItem *first = item(u"dictionaryWord0"_s);
    ASSERT_NE(first, nullptr);
    // Focus is given with the Tab reason, as keyboard use would give it, and then Down carries it
    // on to the second word.
    first->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Down);
    settle();
    QQuickItem *second = item(u"dictionaryWord1"_s);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->hasActiveFocus()) << "Down moves to the next word";
    EXPECT_EQ(item(u"dictionaryWord1Delete"_s)->opacity(), 1.0) << "its Delete shows without the pointer";
    EXPECT_EQ(item(u"dictionaryWord0Delete"_s)->opacity(), 0.0) << "the others' stay hidden";
    save(u"dictionary-word-focused"_s);

    // Taken before the key press, because the list shrinks from three to two. The rows follow the
    // order of words(), so value(1) is the focused word.
    const QStringList before = dictionaryModel.words();
    QTest::keyClick(window, Qt::Key_Delete);
    settle();
    ASSERT_EQ(dictionaryModel.words().size(), 2);
    EXPECT_FALSE(dictionaryModel.words().contains(before.value(1))) << "the focused word is the one removed";
}

TEST_F(DictationHistoryViewRenderTest, TheDictionaryFieldsWaitForTheListsAndReturnExplainsAShortTerm)
{
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, Json::array()));
    // The held profile keeps the lists unread, which makes the time before the load ends long
    // enough to check the fields.
    backend.on("GET", "/rest/v1/profiles",
               ScriptedReply::heldUntilReleased(ScriptedReply::json(200, profileRow({{"custom_vocabulary", {"Quorvel"}}}))));
    show();
    view->setTab(u"Dictionary"_s);
    // Checks the fields after the request has gone out, so they are off during the read itself and
    // not just before it.
    ASSERT_TRUE(test::waitUntil([&] { return !backend.requestsTo("GET", "/rest/v1/profiles").isEmpty(); }, 5000));
    settle();
    EXPECT_FALSE(item(u"dictionaryTermField"_s)->isEnabled()) << "an edit now would be overwritten by the load";
    EXPECT_FALSE(item(u"dictionaryReplaceField"_s)->isEnabled());
    backend.releaseHeldReplies();
    ASSERT_TRUE(test::waitUntil([&] { return dictionaryModel.editable(); }, 5000));
    settle();
    QQuickItem *term = item(u"dictionaryTermField"_s);
    ASSERT_TRUE(term->isEnabled());
    // Three characters typed, but one after trimming, which is below the minimum of two. The add
    // button goes off without a word; Return has to give the reason.
    term->setProperty("text", u" x "_s);
    settle();
    EXPECT_FALSE(item(u"dictionaryAddButton"_s)->isEnabled());
    term->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    EXPECT_EQ(textOf(u"dictionaryHint"_s), u"Terms need at least 2 characters."_s);
    EXPECT_EQ(term->property("text").toString(), u" x "_s) << "the typed text stays";

    // The field still has the focus from before, so the Return key reaches it without another
    // call.
    term->setProperty("text", u"Tuvo"_s);
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    // The new word goes after the loaded one.
    EXPECT_EQ(dictionaryModel.words(), (QStringList{u"Quorvel"_s, u"Tuvo"_s}));
    EXPECT_EQ(term->property("text").toString(), QString()) << "emptied for the next entry";
    EXPECT_TRUE(term->hasActiveFocus());
}

// Back from the desktop's settings: the application's return to the foreground checks the trust again and reloads.
TEST_F(DictationHistoryViewRenderTest, ReturningToTheAppRechecksTheTrustAndReloads)
{
    // Counts every read of the dictations, the history's and the recent list's alike, so the test
    // compares it with an earlier value and not with a fixed number.
    int loads = 0;
    backend.on("GET", "/rest/v1/dictations", [&](const RecordedRequest &) {
        ++loads;
        return ScriptedReply::json(200, Json::array());
    });
    bool trusted = false;
    // Built by hand and not by show(), because this page needs the application object to hear its
    // state changes. The check captures trusted by reference, so the test can change the answer
    // later.
    DictationHistoryView page(DictationHistoryView::Collaborators{
        &historyModel, &dictionaryModel, shortcuts, notifications, clock, [&trusted] { return trusted; }, nullptr,
        nullptr, {}, qobject_cast<QGuiApplication *>(QCoreApplication::instance())});
    // Stands in for the page coming on screen: it checks the trust and starts the first load.
    page.appear();
    ASSERT_TRUE(test::waitUntil([&] { return loads > 0 && !historyModel.isLoading(); }, 5000)) << loads;
    // Taken once the first load has ended, so that a later increase comes from the return to the
    // foreground.
    const int loadsBefore = loads;
    EXPECT_TRUE(page.showsBanner());

    trusted = true;
    // Sends the application's own signal directly, so its handlers have run by the time the call
    // returns and the banner can be checked on the next line.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "applicationStateChanged", Qt::DirectConnection,
                              Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive));
    EXPECT_TRUE(page.showsBanner()) << "going to the background changes nothing";
    QMetaObject::invokeMethod(QCoreApplication::instance(), "applicationStateChanged", Qt::DirectConnection,
                              Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
    EXPECT_FALSE(page.showsBanner());
    // The trust is checked at once, but the reload goes through the event loop and has to be
    // waited for.
    EXPECT_TRUE(test::waitUntil([&] { return loads > loadsBefore; }, 5000));
}

// The page's own choices, without drawing it.
TEST_F(DictationHistoryViewRenderTest, TheDictionaryTabIsChosenByTheLaunchSwitchOrAPendingRequest)
{
    setCloudSync(false);
    // Makes a fresh page for each case, as the tab is chosen when a page appears; the auto-insert
    // check passes, so no banner comes into it.
    const auto page = [&](bool pending, QStringList arguments) {
        return std::make_unique<DictationHistoryView>(DictationHistoryView::Collaborators{
            &historyModel, &dictionaryModel, shortcuts, notifications, clock, [] { return true; },
            [pending] { return pending; }, nullptr, std::move(arguments)});
    };
    // Either a pending request or the switch is enough. The switch has to match as a whole:
    // "--open-dictionary=no" is a different argument and leaves the history tab.
    const struct
    {
        bool pending;
        QStringList arguments;
        const char *tab;
    } cases[] = {{false, {}, "History"},
                 {true, {}, "Dictionary"},
                 {false, {u"app"_s, u"--open-dictionary"_s}, "Dictionary"},
                 {false, {u"app"_s, u"--open-dictionary=no"_s}, "History"}};
    for (const auto &c : cases) {
        // Inside this loop shown is the page and hides the fixture's method of the same name.
        auto shown = page(c.pending, c.arguments);
        shown->appear();
        EXPECT_EQ(shown->tab(), QString::fromLatin1(c.tab)) << c.pending << c.arguments.join(u' ').toStdString();
        // The search prompt has to follow the tab, so it is worked out from the tab just checked.
        EXPECT_EQ(shown->searchPrompt(),
                  shown->tab() == u"History"_s ? u"Search dictations"_s : u"Search dictionary"_s);
    }

    // The banner stays hidden for pages made later in the run once the user hid it.
    auto first = page(false, {});
    first->appear();
    EXPECT_FALSE(first->showsBanner()) << "trusted";
    // Clears the static dismissal, so that the banner of the next page depends on the failing
    // check alone.
    DictationHistoryView::resetBannerForTests();
    auto untrusted = std::make_unique<DictationHistoryView>(DictationHistoryView::Collaborators{
        &historyModel, &dictionaryModel, shortcuts, notifications, clock, [] { return false; }, nullptr, nullptr, {}});
    untrusted->appear();
    EXPECT_TRUE(untrusted->showsBanner());
    untrusted->dismissBanner();
    // Same collaborators as the page before it, and the check still fails, so the remembered
    // dismissal is the one reason for its banner to stay hidden.
    auto later = std::make_unique<DictationHistoryView>(DictationHistoryView::Collaborators{
        &historyModel, &dictionaryModel, shortcuts, notifications, clock, [] { return false; }, nullptr, nullptr, {}});
    later->appear();
    EXPECT_FALSE(later->showsBanner());
}

} // namespace
} // namespace quorvel::test
