/*
 * Tests the entry "more" menu at three levels: the pure function that turns a page state into rows
 * and help text, the tasks that chosen items start, and the menu drawn in a real window. The task
 * tests open a page model, put a menu state object over it, pick items by string id and then
 * compare the script's call log with the page's flags and banners. Fake services and the host's
 * answer all write to one shared script, so a single list proves the order of calls across them.
 * Gates or failures have to be set on the script before an item is chosen, and settle() comes
 * before results are read.
 */
#include "ChatDetailPageFixture.h"
#include "EntryMoreMenuItems.h"
#include "EntryMoreMenuState.h"
#include "EntryMoreMenuTasks.h"
#include "NoteViewHost.h"

#include "notes/EntryFailure.h"
#include "EventWait.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using EntryMoreMenuItems::PageState;

// Titles in order, "—" for a divider and " (off)" after a disabled item.
QStringList describe(const QList<EntryMoreMenuItems::Row> &rows)
{
    QStringList lines;
    for (const EntryMoreMenuItems::Row &row : rows)
        lines.append(row.isDivider() ? u"—"_s : row.title + (row.enabled ? QString() : u" (off)"_s));
    return lines;
}

// Gives the baseline that the cases modify. Only the entry is filled in, so tab, language,
// ownership and in-flight flags keep the defaults of PageState, which the first case shows to mean
// an owner on an untranslated summary.
PageState ownerState(EntrySourceType source, ProcessingStatus status = ProcessingStatus::completed)
{
    PageState state;
    state.entry = fixtureNote(source, status);
    return state;
}

// Runs a table in which each case starts from a completed voice note, applies one small change and
// compares the full row list and the help text. Comparing whole lists also catches stray dividers
// and wrong order, not just missing items.
TEST(EntryMoreMenuItemsTest, itemsFollowOwnerStatusTabTranslationRightsSourceContentAndRemedy)
{
    // Built from a real placeholder prefix, so the content is recognised as a placeholder whatever
    // the prefixes are. With it the menu loses both regenerate rows, although the source is still
    // voice.
    const QString placeholder = placeholderPrefixes().first() + u"..."_s;
    const QStringList ownerVoice{u"Edit Summary…"_s, u"Link a Note…"_s, u"—"_s, u"Regenerate Summary"_s,
                                 u"Regenerate Transcription"_s, u"—"_s, u"Delete Note"_s};
    const QStringList noRegenerate{u"Edit Summary…"_s, u"Link a Note…"_s, u"—"_s, u"Delete Note"_s};
    const QStringList regenerateSummaryOnly{u"Edit Summary…"_s, u"Link a Note…"_s, u"—"_s, u"Regenerate Summary"_s,
                                            u"—"_s, u"Delete Note"_s};

    struct Case
    {
        const char *name;
        // Edits a fresh state made for this case, so changes never leak into the next one. The
        // type is std::function because some of the lambdas capture the placeholder.
        std::function<void(PageState &)> change;
        QStringList rows;
        // Last in the struct with a default, so cases for an owner can leave it out. Only the
        // collaborator cases spell out their own text.
        QString help = u"Edit, link, regenerate or delete this note"_s;
    };
    const QList<Case> cases{
        {"voice, summary tab, untranslated", [](PageState &) {}, ownerVoice},
        {"share source", [](PageState &s) { s.entry.sourceType = EntrySourceType::share; }, regenerateSummaryOnly},
        {"ixa source", [](PageState &s) { s.entry.sourceType = EntrySourceType::ixa; }, regenerateSummaryOnly},
        {"meeting source", [](PageState &s) { s.entry.sourceType = EntrySourceType::meeting; }, regenerateSummaryOnly},
        {"text source", [](PageState &s) { s.entry.sourceType = EntrySourceType::text; }, noRegenerate},
        {"claude source", [](PageState &s) { s.entry.sourceType = EntrySourceType::claude; }, noRegenerate},
        {"placeholder content", [&](PageState &s) { s.entry.rawContent = placeholder; }, noRegenerate},
        {"failed with a retry remedy",
         [](PageState &s) { s.entry.processingStatus = ProcessingStatus::failed; },
         {u"Retry"_s, u"—"_s, u"Edit Summary…"_s, u"Link a Note…"_s, u"—"_s, u"Delete Note"_s}},
        {"failed while retrying, on an extra's tab",
         [](PageState &s) {
             // Three conditions at once show which wins: failure puts Retry on top and drops the
             // regenerate rows, the email tab adds no rows of its own, and isRetrying only
             // disables Retry instead of hiding it.
             s.entry.processingStatus = ProcessingStatus::failed;
             s.isRetrying = true;
             s.selectedTab = MacNoteTab::artifact(ArtifactKind::email);
         },
         {u"Retry (off)"_s, u"—"_s, u"Edit Summary…"_s, u"Link a Note…"_s, u"—"_s, u"Delete Note"_s}},
        {"failed recording without audio (remedy delete)",
         [&](PageState &s) {
             // Failure alone would offer Retry, as in the case above. Together with placeholder
             // content there is nothing to retry from, so the list is the same as for placeholder
             // content on a completed note.
             s.entry.processingStatus = ProcessingStatus::failed;
             s.entry.rawContent = placeholder;
         },
         noRegenerate},
        {"processing, on an extra's tab",
         [](PageState &s) {
             // While the note is processing, the extra's two rows disappear even though its tab is
             // selected. The regenerate rows stay, and stay enabled.
             s.entry.processingStatus = ProcessingStatus::processing;
             s.selectedTab = MacNoteTab::artifact(ArtifactKind::linkedIn);
         },
         ownerVoice},
        {"pending with a translation shown",
         [](PageState &s) {
             // Pending status hides "Translate Again" in the same way, although a summary language
             // is set.
             s.entry.processingStatus = ProcessingStatus::pending;
             s.summaryLanguage = u"french"_s;
         },
         ownerVoice},
        {"LinkedIn tab",
         [](PageState &s) { s.selectedTab = MacNoteTab::artifact(ArtifactKind::linkedIn); },
         QStringList{u"Regenerate LinkedIn"_s, u"Remove LinkedIn…"_s, u"—"_s} + ownerVoice},
        {"hand-off tab while the hand-off is being made",
         [](PageState &s) {
             s.selectedTab = MacNoteTab::artifact(ArtifactKind::handoff);
             // The rows are disabled because the kind in flight is the kind of the selected tab.
             // The next case has listen in flight on the email tab, and there both rows remain
             // enabled.
             s.extrasInFlight = {ArtifactKind::handoff};
         },
         QStringList{u"Regenerate Hand-off (off)"_s, u"Remove Hand-off… (off)"_s, u"—"_s} + ownerVoice},
        {"email tab while another extra is being made",
         [](PageState &s) {
             s.selectedTab = MacNoteTab::artifact(ArtifactKind::email);
             s.extrasInFlight = {ArtifactKind::listen};
         },
         QStringList{u"Regenerate Email"_s, u"Remove Email…"_s, u"—"_s} + ownerVoice},
        {"translation shown", [](PageState &s) { s.summaryLanguage = u"spanish"_s; },
         QStringList{u"Translate Again"_s, u"—"_s} + ownerVoice},
        {"translation shown while translating",
         [](PageState &s) {
             s.summaryLanguage = u"spanish"_s;
             // A running translation keeps "Translate Again" in place but turns it off, so the
             // layout does not shift under the user.
             s.isTranslating = true;
         },
         QStringList{u"Translate Again (off)"_s, u"—"_s} + ownerVoice},
        {"tasks tab with a translation set",
         [](PageState &s) {
             // The language is still Spanish here, yet no translation row appears: that row
             // depends on the selected tab as well as on the language.
             s.selectedTab = MacNoteTab::tasks();
             s.summaryLanguage = u"spanish"_s;
         },
         ownerVoice},
        {"source tab", [](PageState &s) { s.selectedTab = MacNoteTab::source(); }, ownerVoice},
        {"owner's typed note without a summary",
         [](PageState &s) {
             s.entry.sourceType = EntrySourceType::text;
             // No summary means no "Edit Summary…". The collaborator case below uses an empty
             // string instead of nullopt, and the two must be treated alike.
             s.entry.aiSummary = std::nullopt;
         },
         {u"Link a Note…"_s, u"—"_s, u"Delete Note"_s}},
        {"collaborator who may edit",
         [](PageState &s) {
             s.isOwner = false;
             s.canEdit = true;
         },
         {u"Edit Summary…"_s, u"—"_s, u"Remove from my list"_s},
         u"Edit the summary, or remove this note from your list"_s},
        {"collaborator who may edit a typed note without a summary",
         [](PageState &s) {
             s.isOwner = false;
             s.canEdit = true;
             s.entry.sourceType = EntrySourceType::text;
             // With nothing to edit, edit rights change nothing: the collaborator gets the one row
             // and the help text of a plain reader.
             s.entry.aiSummary = u""_s;
         },
         {u"Remove from my list"_s},
         u"Remove this note from your list"_s},
        {"collaborator who may only read, failed and on an extra's tab",
         [](PageState &s) {
             s.isOwner = false;
             s.canEdit = false;
             // Neither the failure nor the LinkedIn tab adds rows for a reader, so Retry and the
             // extra's items are kept from people without edit rights.
             s.entry.processingStatus = ProcessingStatus::failed;
             s.selectedTab = MacNoteTab::artifact(ArtifactKind::linkedIn);
         },
         {u"Remove from my list"_s},
         u"Remove this note from your list"_s},
    };
    // The expectations do not stop the loop, so one run reports every broken case; the streamed
    // name tells which one failed.
    for (const Case &c : cases) {
        PageState state = ownerState(EntrySourceType::voice);
        c.change(state);
        EXPECT_EQ(describe(EntryMoreMenuItems::rows(state)), c.rows) << c.name;
        EXPECT_EQ(EntryMoreMenuItems::helpText(state), c.help) << c.name;
    }

    // Only "Delete Note" and "Remove from my list" are destructive.
    PageState collaborator = ownerState(EntrySourceType::voice);
    collaborator.isOwner = false;
    // Compares both ways, so a destructive mark on any other row fails too. Dividers are in the
    // list and are checked with the rest.
    for (const PageState &state : {ownerState(EntrySourceType::voice), collaborator}) {
        for (const EntryMoreMenuItems::Row &row : EntryMoreMenuItems::rows(state))
            EXPECT_EQ(row.destructive, row.item == EntryMoreMenuItems::Item::deleteNote ||
                                           row.item == EntryMoreMenuItems::Item::removeFromList)
                << row.title.toStdString();
    }
}

// The menu's tasks over a page model, with services that log their calls and can be held or fail.
class EntryMoreMenuTest : public ChatDetailPageTest
{
protected:
    // Each fake logs its name and arguments as one string, such as "reprocess" followed by the
    // lower-case id. The first word is what the tests hand to hold, fail and callsOf.
    EntryMoreMenuTasks::Services services()
    {
        // Copied into the lambdas by value, so the script stays alive for as long as a service
        // callable does, even after the menu is gone.
        const std::shared_ptr<PageScript> s = script;
        EntryMoreMenuTasks::Services services;
        services.reprocess = [s](QUuid id) { return scriptedVoid(s, u"reprocess "_s + lowerText(id)); };
        // The optional language hint is written into the log, with "none" standing for a missing
        // one, so a test can tell that the detected language was passed on.
        services.regenerateTranscription = [s](QUuid id, std::optional<QString> hint) {
            return scriptedVoid(s, u"regenerateTranscription "_s + lowerText(id) + u' ' + hint.value_or(u"none"_s));
        };
        services.deleteEntry = [s](QUuid id) { return scriptedVoid(s, u"deleteEntry "_s + lowerText(id)); };
        // Reads signedIn when called rather than when the services are built, so a test can switch
        // user later. It captures the fixture itself, which therefore has to outlive the menu's
        // services.
        services.currentUserId = [this] { return signedIn; };
        services.unshareEntry = [s](QUuid id, QUuid user) {
            return scriptedVoid(s, u"unshareEntry "_s + lowerText(id) + u' ' + lowerText(user));
        };
        services.loadSharedEntries = [s] { return scriptedVoid(s, u"loadSharedEntries"_s); };
        return services;
    }

    // The host's answer: logged, and held on "onComplete" when the test holds it.
    EntryMoreMenuTasks::OnComplete onComplete()
    {
        const std::shared_ptr<PageScript> s = script;
        return [s](EntryMoreMenuAction action) {
            return scriptedVoid(s, action == EntryMoreMenuAction::deleted ? u"onComplete deleted"_s
                                                                          : u"onComplete regenerated"_s);
        };
    }

    // The menu is given a raw pointer to the page, so the caller has to keep its shared pointer
    // for as long as the menu is used.
    std::unique_ptr<EntryMoreMenuState> menuOver(const std::shared_ptr<ChatDetailViewModel> &page)
    {
        auto menu = std::make_unique<EntryMoreMenuState>();
        menu->setPageObject(page.get());
        menu->setServices(services());
        menu->setOnComplete(onComplete());
        return menu;
    }
};

// Checks for three items that the service runs first, the host is told second, and the busy flag
// drops only once the host has finished.
TEST_F(EntryMoreMenuTest, successfulTasksAwaitTheHostBeforeTheirFlagClears)
{
    JournalEntry voice = fixtureNote(EntrySourceType::voice);
    // Gives the transcription task a hint to pass on; the expected call ends in "de" instead of
    // "none".
    voice.detectedLanguage = u"de"_s;
    const std::shared_ptr<ChatDetailViewModel> page = open(voice);
    const QString id = lowerText(fixtureNoteId);
    // Each flag is a pointer to a getter of the page's sheets, which lets one loop body read a
    // different busy flag per item.
    const struct
    {
        const char *item;
        bool (ChatDetailSheets::*flag)() const;
        QString call;
        QString answer;
    } cases[] = {
        {"regenerateSummary", &ChatDetailSheets::isRegeneratingSummary, u"reprocess "_s + id, u"onComplete regenerated"_s},
        {"regenerateTranscription", &ChatDetailSheets::isRegeneratingTranscription,
         u"regenerateTranscription "_s + id + u" de"_s, u"onComplete regenerated"_s},
        {"deleteNote", &ChatDetailSheets::isDeleting, u"deleteEntry "_s + id, u"onComplete deleted"_s},
    };
    for (const auto &c : cases) {
        // All three passes share one page and one script, so the log is emptied to keep the exact
        // comparison below about this item alone.
        script->calls.clear();
        std::unique_ptr<EntryMoreMenuState> menu = menuOver(page);
        // Has to be in place before the item is chosen. Without the gate the host would answer at
        // once and the flag could already be clear when it is checked.
        Gate host = script->hold(u"onComplete"_s);
        // Deleting is the one item here with a question in between: choosing it only raises the
        // question, and confirmDelete both closes it and starts the task.
        if (QByteArray(c.item) == "deleteNote") {
            menu->choose(u"deleteNote"_s);
            EXPECT_TRUE(page->sheets().deleteConfirmShowing());
            EXPECT_TRUE(script->calls.isEmpty()) << "nothing is deleted before the question is answered";
            menu->confirmDelete();
            EXPECT_FALSE(page->sheets().deleteConfirmShowing());
        } else {
            menu->choose(QString::fromUtf8(c.item));
        }
        // The menu may close while the task runs; the result still lands in the page.
        menu.reset();
        settle();
        // The host's line is already in the log although its answer is still held, which proves
        // that the task has reached the host and is waiting there.
        EXPECT_EQ(script->calls, (QStringList{c.call, c.answer})) << c.item;
        EXPECT_TRUE((page->sheets().*c.flag)()) << c.item << ": the flag holds while the host works";
        host.release();
        settle();
        EXPECT_FALSE((page->sheets().*c.flag)()) << c.item;
        EXPECT_EQ(page->sheets().topBanner(), std::nullopt) << c.item;
    }
}

// Makes the service behind each item fail and expects the error text in the banner, a cleared flag
// and no word to the host, which would otherwise act on a change that did not happen.
TEST_F(EntryMoreMenuTest, failuresShowTheirBannerAndTellTheHostNothing)
{
    const std::shared_ptr<ChatDetailViewModel> page = open(fixtureNote(EntrySourceType::voice));
    const struct
    {
        const char *item;
        QString failing;
        QString banner;
        bool (ChatDetailSheets::*flag)() const;
    } cases[] = {
        {"regenerateSummary", u"reprocess"_s, u"Couldn't regenerate summary: offline"_s,
         &ChatDetailSheets::isRegeneratingSummary},
        {"regenerateTranscription", u"regenerateTranscription"_s, u"Couldn't regenerate transcription: offline"_s,
         &ChatDetailSheets::isRegeneratingTranscription},
        {"deleteNote", u"deleteEntry"_s, u"Couldn't delete: offline"_s, &ChatDetailSheets::isDeleting},
    };
    for (const auto &c : cases) {
        script->calls.clear();
        // Removes the banner left by the previous pass, so the one checked below must come from
        // this failure.
        page->setTopBanner(std::nullopt);
        std::unique_ptr<EntryMoreMenuState> menu = menuOver(page);
        script->fail(c.failing);
        if (QByteArray(c.item) == "deleteNote") {
            menu->choose(u"deleteNote"_s);
            menu->confirmDelete();
        } else {
            menu->choose(QString::fromUtf8(c.item));
        }
        settle();
        EXPECT_EQ(page->sheets().topBanner(), c.banner) << c.item;
        EXPECT_FALSE((page->sheets().*c.flag)()) << c.item;
        EXPECT_TRUE(script->callsOf(u"onComplete"_s).isEmpty()) << c.item;
    }

    // Cancelling the question changes nothing else.
    script->calls.clear();
    std::unique_ptr<EntryMoreMenuState> menu = menuOver(page);
    menu->choose(u"deleteNote"_s);
    menu->cancelDelete();
    settle();
    EXPECT_FALSE(page->sheets().deleteConfirmShowing());
    EXPECT_TRUE(script->calls.isEmpty());
}

// Follows one collaborator through success, a failed unshare and a missing user, always with the
// same menu object.
TEST_F(EntryMoreMenuTest, removingFromTheListUnsharesRefreshesThenTellsTheHost)
{
    JournalEntry shared = fixtureNote(EntrySourceType::voice);
    shared.userId = lowerText(fixtureOwner);
    // The signed-in user now differs from the note's userId, which makes this a collaborator's
    // page; the assertion on the single row confirms it before anything is chosen.
    signedIn = fixtureReader;
    const std::shared_ptr<ChatDetailViewModel> page = open(shared);
    std::unique_ptr<EntryMoreMenuState> menu = menuOver(page);
    ASSERT_EQ(describe(menu->rows()), QStringList{u"Remove from my list"_s});

    menu->choose(u"removeFromList"_s);
    settle();
    // The unshare call carries the reader's id, not the owner's, since it is the reader's own
    // share that goes. The host hears "deleted" because the note leaves this user's list.
    EXPECT_EQ(script->calls, (QStringList{u"unshareEntry "_s + lowerText(fixtureNoteId) + u' ' + lowerText(fixtureReader),
                                          u"loadSharedEntries"_s, u"onComplete deleted"_s}));

    script->calls.clear();
    script->fail(u"unshareEntry"_s);
    menu->choose(u"removeFromList"_s);
    settle();
    EXPECT_EQ(page->sheets().topBanner(), u"Couldn't remove this share: offline"_s);
    // The one remaining entry is the failed unshareEntry call itself, which is logged even though
    // it fails.
    EXPECT_EQ(script->calls.size(), 1) << "no refresh and no answer after a failure";

    // Signed out in the meantime: nothing at all.
    script->calls.clear();
    // The failure above left its banner on the page; it has to go, or the last check would find
    // it.
    page->setTopBanner(std::nullopt);
    EntryMoreMenuTasks::Services signedOut = services();
    // Only the user lookup is replaced, so an unwanted call to the other services would still show
    // up in the log.
    signedOut.currentUserId = [] { return std::optional<QUuid>(); };
    menu->setServices(signedOut);
    menu->choose(u"removeFromList"_s);
    settle();
    EXPECT_TRUE(script->calls.isEmpty());
    EXPECT_EQ(page->sheets().topBanner(), std::nullopt);
}

// Covers the items that change page state or ask the host directly instead of running a service.
TEST_F(EntryMoreMenuTest, pageItemsChangeThePageAndTheMenuFollowsIt)
{
    const std::shared_ptr<ChatDetailViewModel> page = open(fixtureNote(EntrySourceType::voice));
    std::unique_ptr<EntryMoreMenuState> menu = menuOver(page);
    // The spies are attached after the menu has been set up, so signals from the set-up itself are
    // not counted.
    QSignalSpy rowsChanged(menu.get(), &EntryMoreMenuState::rowsChanged);
    QSignalSpy linkAsked(menu.get(), &EntryMoreMenuState::linkNoteRequested);

    page->translation().setSummaryLanguage(u"spanish"_s);
    // Asks for at least one signal, because the number of updates per change is not part of the
    // contract.
    EXPECT_GE(rowsChanged.size(), 1);
    EXPECT_EQ(describe(menu->rows()).first(), u"Translate Again"_s);
    menu->choose(u"editSummary"_s);
    EXPECT_EQ(page->translation().summaryLanguage(), std::nullopt) << "editing returns to the untranslated summary";
    EXPECT_EQ(page->sheets().activeActionSheet(), ChatDetailActionSheet::editSummary);

    menu->choose(u"linkNote"_s);
    EXPECT_EQ(linkAsked.size(), 1);

    page->setSelectedTab(MacNoteTab::artifact(ArtifactKind::email));
    menu->choose(u"removeExtra"_s);
    // The confirmation names the email extra, taken from the selected tab; the menu only asks here
    // and does not remove anything yet.
    EXPECT_EQ(page->extras().extraToConfirm(), ChatDetailExtraConfirmation::remove(ArtifactKind::email));

    // An item the menu does not offer now does nothing.
    page->extras().setExtraToConfirm(std::nullopt);
    // The tasks tab has no extra, so "removeExtra" is not among its rows. As the pending
    // confirmation was just cleared, any new one could only come from the choice below.
    page->setSelectedTab(MacNoteTab::tasks());
    menu->choose(u"removeExtra"_s);
    EXPECT_EQ(page->extras().extraToConfirm(), std::nullopt);
}

// A small window around the menu. The page is a required property, so it has to be supplied before
// the window is created, and the objectName is how the test finds the menu.
const QByteArray moreMenuHost = R"(
import QtQuick
import QtQuick.Controls
import TuvoCortivane
import TuvoCortivane.Notes

ApplicationWindow {
    width: 420
    height: 420
    visible: true
    required property QtObject notePage
    EntryMoreMenu { objectName: "moreMenuView"; x: 20; y: 12; page: notePage }
}
)";

// The menu drawn for the owner's voice note on an extra's tab, a failed note and a reader, and the alert.
TEST_F(EntryMoreMenuTest, rendersItsItemSetsAndTheDeleteAlert)
{
    JournalEntry failed = fixtureNote(EntrySourceType::voice, ProcessingStatus::failed);
    const std::shared_ptr<ChatDetailViewModel> page = open(fixtureNote(EntrySourceType::voice));
    page->setSelectedTab(MacNoteTab::artifact(ArtifactKind::linkedIn));
    QmlHarness harness;
    QTemporaryDir folder;
    // Must come before the host is loaded, as the required property is filled at creation. The
    // engine gets a plain pointer; the page is declared before the harness and so outlives it.
    harness.engine().setInitialProperties({{u"notePage"_s, QVariant::fromValue(static_cast<QObject *>(page.get()))}});
    QQuickWindow *window = loadNoteViewHost(harness, folder, moreMenuHost);
    ASSERT_NE(window, nullptr);
    QObject *view = harness.find(u"moreMenuView"_s);
    ASSERT_NE(view, nullptr);
    auto *menu = view->property("menu").value<QObject *>();
    ASSERT_NE(menu, nullptr);

    // Opens the menu, checks and saves its picture, then closes it again, so that each call starts
    // from a closed menu. The count includes dividers.
    const auto showMenu = [&](const QString &picture, int items) {
        QMetaObject::invokeMethod(menu, "open");
        EXPECT_TRUE(test::waitUntil([&] { return menu->property("opened").toBool(); }, 10000)) << picture.toStdString();
        EXPECT_EQ(menu->property("count").toInt(), items) << picture.toStdString();
        settle();
        EXPECT_FALSE(harness.saveGrab(picture).isEmpty());
        // Compares two booleans that must differ: the link item has to be found exactly when the
        // picture's name does not end in "reader".
        EXPECT_NE(findVisualItem(window, u"moreItem_linkNote"_s) != nullptr, picture.endsWith(u"reader"))
            << picture.toStdString();
        QMetaObject::invokeMethod(menu, "close");
        // Waits on visible rather than opened, since a popup stays visible while it is still
        // closing and the next call would otherwise overlap it.
        EXPECT_TRUE(test::waitUntil([&] { return !menu->property("visible").toBool(); }, 10000));
    };
    // Ten is the LinkedIn tab's two rows and a divider plus the seven rows of an owner's voice
    // note.
    showMenu(u"more-menu-owner-linkedin"_s, 10);

    page->setEntry(failed);
    page->setSelectedTab(MacNoteTab::summary());
    // Six is Retry, a divider, the edit and link rows, another divider and the delete row.
    showMenu(u"more-menu-owner-failed"_s, 6);

    // The user is switched before the entry is set, so the page takes the entry in with the reader
    // already signed in.
    signedIn = fixtureReader;
    page->setEntry(fixtureNote(EntrySourceType::voice));
    showMenu(u"more-menu-reader"_s, 1);

    signedIn = fixtureOwner;
    page->setEntry(fixtureNote(EntrySourceType::voice));
    // Sets the flag directly instead of choosing the item, which shows that the alert follows the
    // page's state and not the click.
    page->sheets().setDeleteConfirmShowing(true);
    QObject *alert = harness.find(u"deleteNoteDialog"_s);
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return alert->property("opened").toBool(); }, 10000));
    EXPECT_EQ(alert->property("title").toString(), u"Delete this note?"_s);
    settle();
    EXPECT_FALSE(harness.saveGrab(u"more-menu-delete-alert"_s).isEmpty());
    QTest::keyClick(window, Qt::Key_Escape);
    // Escape has to reach back into the page and clear the flag; if only the dialog closed, the
    // page would still believe that the question was open.
    EXPECT_TRUE(test::waitUntil([&] { return !page->sheets().deleteConfirmShowing(); }, 10000));
    EXPECT_TRUE(script->callsOf(u"deleteEntry"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
