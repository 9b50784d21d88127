#include "RootViewFixture.h"

#include "EntryOpenRequest.h"
#include "PendingEntryOpen.h"
#include "FirstRunPromptKeys.h"
#include "MainWindowRequests.h"
#include "ProjectDialogs.h"

#include "support/UuidText.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

using Kind = SidebarRoute::Kind;
namespace R = MainWindowRequests;

const Project rootAtlas = makeProject(u"Atlas"_s, u"🗺️"_s, "11111111-1111-4111-8111-111111111111");
const Project rootBorealis = makeProject(u"Borealis"_s, u"🌌"_s, "22222222-2222-4222-8222-222222222222");
// parseUuidText returns an optional that is dereferenced unchecked while the globals are
// initialised, so each literal here has to be a well-formed id.
const QUuid rootNote = *parseUuidText(u"9B1DEB4D-3B7D-4BAD-9BDD-2B0D7B3DCB6D"_s);
const QUuid rootOtherNote = *parseUuidText(u"3C2D1E0F-5A4B-4C3D-8E2F-1A0B9C8D7E6F"_s);
// The folder made with makeFolder in later tests repeats this id as text. The two must stay equal,
// or the folder routes built from this constant would find nothing.
const QUuid rootFolder = *parseUuidText(u"AAAAAAAA-0000-4000-8000-00000000000A"_s);

using RootViewRequests = RootViewTest;

// Each row sets a starting route, posts one request and compares everything a request could touch.
// A refused request must leave the route as it was and open nothing, so its row has the same route
// before and after and leaves the remaining fields at their defaults.
TEST_F(RootViewRequests, eachOfTheNineRequestsActsOnlyOnAWellFormedObject)
{
    const auto fixed = [](Kind kind) { return std::optional(SidebarRoute::fixed(kind)); };
    const std::optional<SidebarRoute> folderOfAtlas = SidebarRoute::forTheme(rootAtlas.id, rootFolder);
    // Left-out trailing fields mean "nothing", and they are checked too. The "actions" row
    // therefore also asserts that no pins, seed, notetaker sheet, editor or folder dialog
    // appeared.
    const struct
    {
        const char *what;
        std::optional<SidebarRoute> before;
        QString name;
        // An invalid variant, written {}, posts the request with an empty map. An empty
        // QVariantList is still a valid variant, so the "empty list" row does post a payload and
        // tests its refusal.
        QVariant payload;
        std::optional<SidebarRoute> after;
        QStringList pinned = {};
        QString seed = {};
        bool notetaker = false;
        QString editor = {};    // "create", a project name, or empty
        QString newFolder = {}; // the project the dialog is for
    } cases[] = {
        {"dictionary", fixed(Kind::dashboard), R::openDictionary, {}, fixed(Kind::dictation)},
        {"entry from the dashboard", fixed(Kind::dashboard), R::openEntry, {}, fixed(Kind::chats)},
        {"entry with nothing selected", std::nullopt, R::openEntry, {}, fixed(Kind::chats)},
        {"entry on a folder page", folderOfAtlas, R::openEntry, {}, folderOfAtlas},
        {"entry on a project page", SidebarRoute::forProject(rootBorealis.id), R::openEntry, {},
         SidebarRoute::forProject(rootBorealis.id)},
        {"project by id", fixed(Kind::ask), R::openProject, QVariant::fromValue(rootBorealis.id),
         SidebarRoute::forProject(rootBorealis.id)},
        {"project by id text", fixed(Kind::ask), R::openProject, upperText(rootAtlas.id), SidebarRoute::forProject(rootAtlas.id)},
        {"project not an id", fixed(Kind::ask), R::openProject, u"Atlas"_s, fixed(Kind::ask)},
        {"actions", fixed(Kind::media), R::openActions, {}, fixed(Kind::actions)},
        {"notetaker", fixed(Kind::media), R::sendNotetaker, {}, fixed(Kind::media), {}, {}, true},
        {"ask with notes", fixed(Kind::dashboard), R::openAskWithEntries,
         QVariantList{QVariant::fromValue(rootNote), QVariant::fromValue(rootOtherNote)}, fixed(Kind::ask),
         {upperText(rootNote), upperText(rootOtherNote)}},
        {"ask with an empty list", fixed(Kind::dashboard), R::openAskWithEntries, QVariantList{}, fixed(Kind::dashboard)},
        {"ask with a text", fixed(Kind::dashboard), R::openAskWithEntries, u"notes"_s, fixed(Kind::dashboard)},
        {"ask with a prompt", fixed(Kind::dashboard), R::openAskWithPrompt, u"  plan my week \n"_s, fixed(Kind::ask), {},
         u"  plan my week \n"_s},
        {"ask with a blank prompt", fixed(Kind::dashboard), R::openAskWithPrompt, u" \n\t "_s, fixed(Kind::dashboard)},
        {"ask with a number", fixed(Kind::dashboard), R::openAskWithPrompt, 42, fixed(Kind::dashboard)},
        {"edit a listed project", fixed(Kind::chats), R::editProject, QVariant::fromValue(rootBorealis.id),
         fixed(Kind::chats), {}, {}, false, u"Borealis"_s},
        {"edit an unknown project", fixed(Kind::chats), R::editProject, QVariant::fromValue(rootNote), fixed(Kind::chats)},
        {"new folder in a listed project", fixed(Kind::chats), R::newFolder, QVariant::fromValue(rootAtlas.id),
         fixed(Kind::chats), {}, {}, false, {}, u"Atlas"_s},
        {"new folder without an id", fixed(Kind::chats), R::newFolder, {}, fixed(Kind::chats)},
    };
    for (const auto &c : cases) {
        // Editing a project and adding a folder look the id up in the published list. With no
        // list, the rows for Atlas and Borealis would behave like the unknown one.
        projects.publish({rootAtlas, rootBorealis});
        // A new root for each row keeps pins, seeds and open dialogs of one row from showing up in
        // the next.
        auto root = makeRoot();
        root->appear();
        root->setSelection(c.before);
        // Text is put in the field beforehand so that the emptiness check below proves the request
        // cleared it. A field nobody had filled would pass without that.
        root->dialogs()->setNewFolderName(u"left over"_s);
        notifications.post(c.name, nullptr, c.payload.isValid() ? R::withPayload(c.payload) : QVariantMap{});
        EXPECT_EQ(root->selection(), c.after) << c.what;
        EXPECT_EQ(root->askPinnedEntryIds(), c.pinned) << c.what;
        EXPECT_EQ(root->askSeedPrompt(), c.seed) << c.what;
        EXPECT_EQ(root->showSendNotetaker(), c.notetaker) << c.what;
        // The optional editor is folded into one string to compare with the row: no editor gives
        // an empty string, a creating one "create", an editing one the project's name. The project
        // is read only when the editor does not create.
        const auto &editor = root->dialogs()->projectEditor();
        EXPECT_EQ(editor ? (editor->creates() ? u"create"_s : editor->project->name) : QString(), c.editor) << c.what;
        const auto &folderProject = root->dialogs()->newFolderProject();
        EXPECT_EQ(folderProject ? folderProject->name : QString(), c.newFolder) << c.what;
        if (folderProject) {
            EXPECT_EQ(root->dialogs()->newFolderName(), QString()) << "the new-folder field starts empty";
        }
    }
}

// Posts one request before the view appears, one while it is shown and one after it has gone. Only
// the middle one may move the selection.
TEST_F(RootViewRequests, areHeardOnlyWhileTheViewIsOnScreen)
{
    auto root = makeRoot();
    notifications.post(R::openActions);
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::dashboard));
    root->appear();
    notifications.post(R::openActions);
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::actions));
    root->disappear();
    // A different request from the one before is needed here. Another openActions would leave the
    // selection on the Actions page whether it was heard or not.
    notifications.post(R::openDictionary);
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::actions));
}

// Follows the surface generation, which counts how often the Ask screen is built anew. Counting
// from the first prompt, new pins add one, the same pins add none, and the next prompt adds one
// more, which ends at afterPrompt + 2.
TEST_F(RootViewRequests, askKeepsItsSeedWhenNotesArePinnedAndItsPinsWhenAPromptArrives)
{
    auto root = makeRoot();
    root->appear();
    notifications.post(R::openAskWithPrompt, nullptr, R::withPayload(u"summarise"_s));
    const int afterPrompt = root->askSurfaceGeneration();
    // The ids travel as text here and as QUuid values in other tests; both forms are accepted, and
    // askPinned gives QUuid values either way.
    notifications.post(R::openAskWithEntries, nullptr, R::withPayload(QStringList{upperText(rootNote)}));
    EXPECT_EQ(root->askSeed(), u"summarise"_s);
    EXPECT_EQ(root->askPinned(), QList<QUuid>{rootNote});
    EXPECT_EQ(root->askSurfaceGeneration(), afterPrompt + 1);
    // The same pins again: the screen stays.
    notifications.post(R::openAskWithEntries, nullptr, R::withPayload(QStringList{upperText(rootNote)}));
    EXPECT_EQ(root->askSurfaceGeneration(), afterPrompt + 1);
    // A prompt starts Ask afresh: it empties the pins, whereas pinning notes left the earlier seed
    // in place.
    notifications.post(R::openAskWithPrompt, nullptr, R::withPayload(u"next"_s));
    EXPECT_TRUE(root->askPinned().isEmpty());
    EXPECT_EQ(root->askSurfaceGeneration(), afterPrompt + 2);
}

using RootViewSelection = RootViewTest;

// The media note lives only as long as the notes list is selected, and the seed only as long as
// Ask is. The pins outlive the move away from Ask.
TEST_F(RootViewSelection, leavingTheNotesListOrAskClearsWhatOnlyTheyUse)
{
    auto root = makeRoot();
    root->appear();
    root->openMediaEntry(upperText(rootNote));
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::chats));
    EXPECT_EQ(root->mediaEntryIdValue(), rootNote);
    root->selectFixed(u"ask"_s);
    EXPECT_FALSE(root->mediaEntryIdValue()) << "any page but the notes list clears the media note";

    // The order matters. A prompt empties the pins, so the notes are pinned once more after it to
    // have a seed and pins together before Ask is left. The second list holds another note, so the
    // later check cannot be met by the first.
    notifications.post(R::openAskWithEntries, nullptr, R::withPayload(QVariantList{QVariant::fromValue(rootNote)}));
    notifications.post(R::openAskWithPrompt, nullptr, R::withPayload(u"why"_s));
    notifications.post(R::openAskWithEntries, nullptr, R::withPayload(QVariantList{QVariant::fromValue(rootOtherNote)}));
    ASSERT_EQ(root->askSeed(), u"why"_s);
    root->selectFixed(u"dashboard"_s);
    EXPECT_FALSE(root->askSeed()) << "leaving Ask clears the seed";
    EXPECT_EQ(root->askPinned(), QList<QUuid>{rootOtherNote}) << "and keeps the pins";

    // The media note is set again because the move to Ask has already cleared it, and the clearing
    // under test is the one caused by having no selection at all.
    root->openMediaEntry(upperText(rootNote));
    root->clearSelection();
    EXPECT_FALSE(root->mediaEntryIdValue()) << "no selection counts as not the notes list";
    EXPECT_EQ(root->detailScreen(), u"none"_s);
    EXPECT_TRUE(root->hasSearchItem());
}

// Opening a search result both switches the page and posts the open request. The request reaches a
// live observer and is also kept for a notes list that comes into being later.
TEST_F(RootViewSelection, searchResultsOpenTheNotesListAndPostTheOpenRequestWithoutATask)
{
    auto root = makeRoot();
    root->appear();
    QList<std::optional<EntryOpenRequest>> posted;
    QObject receiver;
    notifications.addObserver(R::openEntry, &receiver,
                              [&posted](const Notification &n) { posted.append(EntryOpenRequest::from(n)); });
    // Starting on a project page shows that openSearchResult changes the route itself, since a
    // plain openEntry request leaves a project page where it is.
    root->setSelection(SidebarRoute::forProject(rootAtlas.id));
    root->openSearchResult(upperText(rootNote));
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::chats));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first(), (EntryOpenRequest{rootNote, std::nullopt}));
    // No notes list existed yet: the request waits for the one the switch to Notes makes, once.
    EXPECT_EQ(PendingEntryOpen::of(notifications).take(), (EntryOpenRequest{rootNote, std::nullopt}));
    // Taking the request removes it, so a second taker gets nothing and the note is not opened
    // twice.
    EXPECT_EQ(PendingEntryOpen::of(notifications).take(), std::nullopt);
}

TEST_F(RootViewSelection, theSearchItemIsAbsentOnMediaAndDictationOnly)
{
    auto root = makeRoot();
    // The routes are tried before appear and sign-in, so the answer depends on the selection
    // alone. Dictation has to stay last, because the title check after the loop reads the page the
    // loop ended on.
    for (const char *id : {"dashboard", "chats", "media", "actions", "ask", "dodorGraph", "dictation"}) {
        root->selectFixed(QString::fromLatin1(id));
        const bool expected = QByteArray(id) != "media" && QByteArray(id) != "dictation";
        EXPECT_EQ(root->hasSearchItem(), expected) << id;
    }
    root->appear();
    signIn();
    // Several passes of the event loop, because work queued during one pass may itself queue more.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
    ASSERT_EQ(root->content(), u"window"_s);
    EXPECT_EQ(root->windowTitle(), u"Dictation"_s) << "the page's own title";
}

// A route may name something that is not loaded yet. The route is kept, a placeholder screen
// stands in, and the real page appears once the lists hold what it names.
TEST_F(RootViewSelection, aProjectRouteWaitsForItsProjectAndAFolderRouteForBoth)
{
    auto root = makeRoot();
    root->setSelection(SidebarRoute::forProject(rootBorealis.id));
    EXPECT_EQ(root->detailScreen(), u"projectUnavailable"_s);
    projects.publish({rootAtlas, rootBorealis});
    EXPECT_EQ(root->detailScreen(), u"project"_s);
    EXPECT_EQ(root->detailProjectName(), u"Borealis"_s);
    EXPECT_EQ(root->detailIdentity(), upperText(rootBorealis.id));

    // Atlas is listed by now but the folder is not loaded, so the missing half is the folder.
    root->setSelection(SidebarRoute::forTheme(rootAtlas.id, rootFolder));
    EXPECT_EQ(root->detailScreen(), u"folderUnavailable"_s);
    // The folder is found by its own id, whichever project it belongs to.
    themeData.stored = {makeFolder(u"Field notes"_s, u"🌿"_s, "AAAAAAAA-0000-4000-8000-00000000000A", rootBorealis.id)};
    runTask(themes.refresh());
    EXPECT_EQ(root->detailScreen(), u"project"_s);
    EXPECT_EQ(root->detailThemeName(), u"🌿 Field notes"_s);
    // A folder page shares the "project" screen, but its identity is the folder's id. That tells
    // two folders of the same project apart.
    EXPECT_EQ(root->detailIdentity(), upperText(rootFolder));
    // Atlas leaves the list while Borealis, which the folder belongs to, stays. The page still
    // goes, so the project named in the route has to be listed even though the folder was found
    // without it.
    projects.publish({rootBorealis});
    EXPECT_EQ(root->detailScreen(), u"folderUnavailable"_s);
}

// Every way the window's page is built anew tells that the one before went, so that the memory it freed is given
// back; what keeps the page tells nothing. One row per step; a new route or page identity gets its row here.
TEST_F(RootViewSelection, eachPageThatGoesIsToldOnceAndAPageKeptIsNot)
{
    struct Step
    {
        const char *what;
        std::function<void(RootViewState &)> act;
        bool pageGoes;
    };
    // The returned closure keeps the bare pointer, which is fine for the string literals passed
    // here because they live as long as the program. A temporary string's data would dangle by the
    // time the step runs.
    const auto fixed = [](const char *id) { return [id](RootViewState &root) { root.selectFixed(QString::fromLatin1(id)); }; };
    const QUuid folder = rootFolder;
    // The steps run in this order on one root, each starting from the page the step before left,
    // so a new row changes the start of the row after it. "Another project", for example, relies
    // on Atlas being shown. Having no selection counts as a page too: leaving it for Actions is
    // told once. Signing out stands last because it takes the window away.
    const std::vector<Step> steps{
        {"the notes list", fixed("chats"), true},
        {"the notes list chosen again", fixed("chats"), false},
        {"the media library", fixed("media"), true},
        {"the Actions page", fixed("actions"), true},
        {"Ask", fixed("ask"), true},
        {"Ask with a prompt of its own, a new surface", [this](RootViewState &) {
             notifications.post(R::openAskWithPrompt, nullptr, R::withPayload(u"what next?"_s));
         }, true},
        {"the dodor", fixed("dodorGraph"), true},
        {"the dictation history", fixed("dictation"), true},
        {"the Dashboard", fixed("dashboard"), true},
        {"a project", [](RootViewState &root) { root.setSelection(SidebarRoute::forProject(rootAtlas.id)); }, true},
        {"the project list read again, the same project", [this](RootViewState &) { projects.publish({rootAtlas, rootBorealis}); }, false},
        {"another project", [](RootViewState &root) { root.setSelection(SidebarRoute::forProject(rootBorealis.id)); }, true},
        {"a folder of it", [folder](RootViewState &root) { root.setSelection(SidebarRoute::forTheme(rootBorealis.id, folder)); }, true},
        {"the folder's project gone from the list", [this](RootViewState &) { projects.publish({rootAtlas}); }, true},
        {"no selection", [](RootViewState &root) { root.clearSelection(); }, true},
        {"the Actions page once more", fixed("actions"), true},
        {"signed out: the sign-in screen", [this](RootViewState &) { service.publishSignedOut(); }, true},
    };
    auto root = makeRoot();
    root->appear();
    // Projects, folder and sign-in are all in place before the first count is taken, so pages
    // replaced while the window starts are not charged to a step.
    projects.publish({rootAtlas, rootBorealis});
    themeData.stored = {makeFolder(u"Field notes"_s, u"🌿"_s, "AAAAAAAA-0000-4000-8000-00000000000A", rootBorealis.id)};
    runTask(themes.refresh());
    signIn();
    settle();
    ASSERT_EQ(root->content(), u"window"_s);
    ASSERT_EQ(root->detailScreen(), u"dashboard"_s);
    for (const Step &step : steps) {
        // The count is compared as a difference because the counter runs on through all steps.
        // Exactly one is expected for a page that goes, so a page reported twice fails as well.
        const int before = pagesWent;
        step.act(*root);
        settle();
        EXPECT_EQ(pagesWent - before, step.pageGoes ? 1 : 0) << step.what << " (now " << root->detailScreen().toStdString() << ")";
    }
}

using RootViewAccount = RootViewTest;

// Walks through the gate for one user without the wizard, then for another who gets it, and
// finally through signing out and back in.
TEST_F(RootViewAccount, theGateShowsSignInThenWaitsForTheFirstRunDecision)
{
    auto root = makeRoot();
    root->appear();
    EXPECT_EQ(root->content(), u"signIn"_s);
    EXPECT_FALSE(root->showFirstRunWizard());
    signIn();
    EXPECT_EQ(root->content(), u"window"_s);

    // Set before the sign-in that follows, since that is when the decision for the new user is
    // made. The window already shown for the first user must not carry over.
    wizardWanted = true;
    signIn(u"2B5A1C9E-0000-4000-8000-0000000000A2"_s);
    EXPECT_EQ(root->content(), u"wizard"_s) << "another user decides afresh";
    root->finishFirstRunWizard();
    EXPECT_EQ(root->content(), u"window"_s);

    // A page other than the starting one is chosen, so that finding it after the return proves it
    // was kept and not merely set to the default.
    root->selectFixed(u"actions"_s);
    service.publishSignedOut();
    settle();
    EXPECT_EQ(root->content(), u"signIn"_s);
    signIn(u"2B5A1C9E-0000-4000-8000-0000000000A2"_s);
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::actions)) << "signing in again returns to the same page";
}

// The user is signed in before the root exists, so the root starts with an account but no
// first-run decision. Until appear is called it reports "pending" and loads no projects.
TEST_F(RootViewAccount, aFreshWindowWhoseDecisionIsPendingShowsNoSplitView)
{
    signIn();
    auto root = makeRoot();
    EXPECT_EQ(root->content(), u"pending"_s);
    EXPECT_EQ(projects.loads, 0);
    root->appear();
    EXPECT_EQ(root->content(), u"window"_s);
    settle();
    EXPECT_EQ(projects.loads, 1) << "the split view's start-up ran once";
}

// Here one user replaces another directly, with no signing out between. The project list must be
// loaded exactly once more, and the themes fetched for the new user's id.
TEST_F(RootViewAccount, aChangeOfUserClearsTheMediaNoteAndStartsUpAgain)
{
    signIn();
    auto root = makeRoot();
    root->appear();
    settle();
    root->openMediaEntry(upperText(rootNote));
    // The first start-up has already loaded the list, so the check counts from here and not from
    // zero.
    const int loadsBefore = projects.loads;
    signIn(u"2B5A1C9E-0000-4000-8000-0000000000A3"_s);
    EXPECT_FALSE(root->mediaEntryIdValue());
    EXPECT_EQ(projects.loads, loadsBefore + 1);
    EXPECT_EQ(themeData.fetchedFor.last(), *parseUuidText(u"2B5A1C9E-0000-4000-8000-0000000000A3"_s));
}

TEST_F(RootViewAccount, anotherAccountStartsWithoutThePreviousOnesProjectPinsDialogsAndPrompts)
{
    const QString first = u"2B5A1C9E-0000-4000-8000-0000000000A1"_s;
    const QString second = u"2B5A1C9E-0000-4000-8000-0000000000B7"_s;
    // With consent answered and trust granted, the language question is the one prompt left, and
    // the backend's profile for the first user makes it appear.
    standard.setBool(FirstRunPromptKeys::analyticsConsentAnswered, true);
    trust.trusted = true;
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow(first)));
    signIn(first);
    auto root = makeRoot();
    root->appear();
    settle();
    projects.publish({rootAtlas});
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->showLanguagePrompt(); }, 10000));

    // Fills three kinds of state tied to an account: pins, a project route and an open delete
    // dialog. The notes come first because pinning moves to Ask, and selectProject must have the
    // last word on the route.
    const auto holdAccountState = [&] {
        notifications.post(R::openAskWithEntries, nullptr, R::withPayload(QStringList{upperText(rootNote)}));
        root->selectProject(upperText(rootAtlas.id));
        root->dialogs()->askToDelete(rootAtlas);
    };
    holdAccountState();
    // The control half: the same user signs out and in, and everything is kept. Without it, a root
    // that forgot its state at every sign-out would pass the second half too.
    service.publishSignedOut();
    settle();
    signIn(first);
    EXPECT_EQ(root->selection(), SidebarRoute::forProject(rootAtlas.id)) << "the same account returns to its page";
    EXPECT_EQ(root->askPinned(), QList<QUuid>{rootNote});
    EXPECT_TRUE(root->dialogs()->deleteConfirmationOpen());

    service.publishSignedOut();
    settle();
    // The second user's profile is published before the sign-in and names a language, so any
    // language prompt seen afterwards would be left from the first user.
    UserProfile profile;
    profile.id = *parseUuidText(second);
    profile.primaryRecordingLanguage = u"uk"_s;
    service.setUserProfile(profile);
    signIn(second);
    EXPECT_EQ(root->content(), u"window"_s);
    // A project route names something of the previous account, so it falls back to the Dashboard.
    // The fixed Actions route further down belongs to no account and stays.
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::dashboard));
    EXPECT_TRUE(root->askPinned().isEmpty());
    EXPECT_FALSE(root->dialogs()->deleteConfirmationOpen());
    EXPECT_EQ(root->dialogs()->deleteMessage(), QString());
    EXPECT_FALSE(root->showLanguagePrompt()) << "the new account's profile already names its language";

    // A fixed page survives a change of account.
    root->selectFixed(u"actions"_s);
    signIn(first);
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::actions));
}

using RootViewFirstRun = RootViewTest;

// Each row describes what is already known at start-up, then the test dismisses whatever sheet is
// up and records the order. The "fresh account" row gives analytics, autoInsert and language in
// three rounds and nothing in the fourth.
TEST_F(RootViewFirstRun, promptsComeOneAtATimeInOrder)
{
    const auto languageProfile = [](std::optional<QString> language) {
        UserProfile profile;
        profile.id = *parseUuidText(u"2B5A1C9E-0000-4000-8000-0000000000A1"_s);
        profile.primaryRecordingLanguage = std::move(language);
        return profile;
    };
    const struct
    {
        const char *what;
        bool answered;
        bool trusted;
        bool dismissed;
        // Null leaves the preference unset, which counts like "autoPaste": the auto-insert set-up
        // is still due. "clipboardOnly" makes it unnecessary, just as granted trust or an earlier
        // dismissal does.
        const char *insertionMode;
        bool asked;
        std::optional<UserProfile> profile;
        // The backend answers the profile read with a server error.
        bool readFails;
        // The language question needs a profile that was read and names no language. A refused
        // read therefore gives an empty list here, because nothing is known about the language
        // yet.
        QStringList expected; // what shows after start-up, then after each dismissal
    } cases[] = {
        {"fresh account", false, false, false, nullptr, false, std::nullopt, false, {u"analytics"_s, u"autoInsert"_s, u"language"_s}},
        {"trusted", false, true, false, nullptr, false, std::nullopt, false, {u"analytics"_s, u"language"_s}},
        {"clipboard only", true, false, false, "clipboardOnly", false, std::nullopt, false, {u"language"_s}},
        {"auto paste named", true, false, false, "autoPaste", false, std::nullopt, false, {u"autoInsert"_s, u"language"_s}},
        {"set-up waved away", true, false, true, nullptr, false, std::nullopt, false, {u"language"_s}},
        {"profile names a language", false, false, false, nullptr, false, languageProfile(u"de"_s), false,
         {u"analytics"_s, u"autoInsert"_s}},
        {"profile without language", true, true, false, nullptr, false, languageProfile(std::nullopt), false, {u"language"_s}},
        {"profile read refused", true, true, false, nullptr, false, std::nullopt, true, {}},
        {"all answered", true, true, false, nullptr, true, std::nullopt, false, {}},
        // Nothing left to ask, a profile the start could not read is still said, never taken for a signed-out app.
        {"all answered, the profile unreadable", true, true, false, nullptr, true, std::nullopt, true, {}},
    };
    for (const auto &c : cases) {
        // Preferences set for one row would otherwise still count as answered in the next.
        InMemoryPreferences fresh;
        standard = fresh;
        if (c.answered)
            standard.setBool(FirstRunPromptKeys::analyticsConsentAnswered, true);
        if (c.dismissed)
            standard.setBool(FirstRunPromptKeys::autoInsertSetupDismissed, true);
        if (c.insertionMode)
            standard.setString(FirstRunPromptKeys::dictationInsertionMode, QString::fromLatin1(c.insertionMode));
        if (c.asked)
            standard.setBool(FirstRunPromptKeys::recordingLanguageAsked, true);
        trust.trusted = c.trusted;
        // Each case a sign-in of its own: what an earlier case's read found of the profile is not this one's.
        service.publishSignedOut();
        signIn();
        // Without a published profile the language question waits for the backend's, which names none.
        const ScriptedReply read = c.readFails ? ScriptedReply::json(500, {{"message", "boom"}}) : ScriptedReply::json(200, profileRow());
        // The handler holds its own copy of the reply, because it stays registered after this pass
        // of the loop, when the local variable is gone.
        backend.replace("GET", "/rest/v1/profiles", [read](const RecordedRequest &) { return read; });
        service.setUserProfile(c.profile);
        auto root = makeRoot();
        runTask(root->startUp());
        QStringList shown;
        // There are three prompts, so the fourth round checks that nothing more comes up. A sheet
        // that returned after its dismissal would be appended and spoil the comparison.
        for (int step = 0; step < 4; ++step) {
            // The language question depends on the profile read, so looking while that read is
            // still busy could miss a sheet that is about to show.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !root->profileRead()->busy(); }, 10000)) << c.what;
            const int up = int(root->showAnalyticsConsent()) + int(root->showAutoInsertSetup()) + int(root->showLanguagePrompt());
            ASSERT_LE(up, 1) << c.what << ": one sheet at a time";
            if (root->showAnalyticsConsent()) {
                shown.append(u"analytics"_s);
                root->dismissAnalyticsConsent();
            } else if (root->showAutoInsertSetup()) {
                shown.append(u"autoInsert"_s);
                root->dismissAutoInsertSetup();
            } else if (root->showLanguagePrompt()) {
                shown.append(u"language"_s);
                root->dismissLanguagePrompt();
            }
        }
        EXPECT_EQ(shown, c.expected) << c.what;
        // The message about the profile must be there exactly when the read failed, also in the
        // row where all questions are answered and no sheet is shown.
        EXPECT_EQ(root->profileRead()->sentence().isEmpty(), !c.readFails) << c.what;
    }
}

// After a failed read the language question is held back and a sentence tells of the failure. A
// profile published later by someone else settles both: the sentence goes, and the question
// appears because this profile names no language.
TEST_F(RootViewFirstRun, aProfileThatAnotherReadPublishesAfterAFailedOneAnswersTheQuestion)
{
    standard.setBool(FirstRunPromptKeys::analyticsConsentAnswered, true);
    trust.trusted = true;
    signIn();
    backend.replace("GET", "/rest/v1/profiles", [](const RecordedRequest &) { return ScriptedReply::json(500, {{"message", "boom"}}); });
    auto root = makeRoot();
    runTask(root->startUp());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !root->profileRead()->busy(); }, 10000));
    ASSERT_FALSE(root->profileRead()->sentence().isEmpty());
    EXPECT_FALSE(root->showLanguagePrompt());

    // The sign-in's own load reads it later.
    UserProfile profile;
    profile.id = *parseUuidText(u"2B5A1C9E-0000-4000-8000-0000000000A1"_s);
    service.setUserProfile(profile);
    EXPECT_TRUE(root->showLanguagePrompt());
    EXPECT_TRUE(root->profileRead()->sentence().isEmpty());
}

// Consent is dismissed so that the sequence moves past it to the point where the auto-insert
// set-up would come. As that was dismissed earlier, trust need not be asked for at all.
TEST_F(RootViewFirstRun, theTrustQueryIsMadeOnlyWhenTheSetUpIsDue)
{
    standard.setBool(FirstRunPromptKeys::autoInsertSetupDismissed, true);
    auto root = makeRoot();
    runTask(root->startUp());
    root->dismissAnalyticsConsent();
    EXPECT_EQ(trust.queries, 0);
}

using RootViewLaunch = RootViewTest;

// Several switches act in one launch. Of the two page switches the Actions page is the one left
// selected, and the demo runner is called once with the arguments, including the switch that lost.
TEST_F(RootViewLaunch, switchesRouteOpenSettingsAndRunTheDemosLast)
{
    auto root = makeRoot({u"--open-media"_s, u"--open-actions"_s, u"--open-settings"_s, u"--new-project"_s});
    root->appear();
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::actions));
    EXPECT_EQ(settingsOpened, 1);
    ASSERT_TRUE(root->dialogs()->projectEditor());
    EXPECT_TRUE(root->dialogs()->projectEditor()->creates());
    ASSERT_EQ(demoRuns.size(), 1);
    EXPECT_TRUE(demoRuns.first().contains(u"--open-media"_s));
}

TEST_F(RootViewLaunch, theDictionaryRouteLandsAfterEverythingElse)
{
    auto root = makeRoot({u"--open-dictionary"_s, u"--open-media"_s});
    root->appear();
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::media));
    // The dictionary is opened from a queued call, so appear returns with the count still at zero
    // and the Media page selected. Only after settle has it happened.
    EXPECT_EQ(dictionaryOpened, 0) << "on a later turn";
    settle();
    EXPECT_EQ(dictionaryOpened, 1);
    // What the activator posts then.
    notifications.post(R::openDictionary);
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::dictation));
}

// The load is held back so that the state before the list arrives can be seen: the route stays on
// the Dashboard until the gate is released.
TEST_F(RootViewLaunch, openProjectWaitsForTheListAndBeatsOpenEntry)
{
    projects.holdLoads = true;
    // Borealis is put first on purpose. "first" means first in the loaded order, and sorting by
    // name would give Atlas instead.
    projects.loadedList = QList<Project>{rootBorealis, rootAtlas};
    auto root = makeRoot({u"--open-entry"_s, upperText(rootNote), u"--open-project"_s, u"first"_s});
    root->appear();
    EXPECT_EQ(root->selection(), SidebarRoute::fixed(Kind::dashboard)) << "open-entry gives way to open-project";
    projects.loadGate.release();
    EXPECT_EQ(root->selection(), SidebarRoute::forProject(rootBorealis.id));
}

// An id is taken as it is, without checking that the project is listed. The word "first" is
// matched with its case, so "First" selects nothing, and a switch without a value does not even
// load the list.
TEST_F(RootViewLaunch, openProjectValues)
{
    const struct
    {
        const char *what;
        QStringList arguments;
        QList<Project> loaded;
        std::optional<SidebarRoute> selection;
        int loads;
    } cases[] = {
        {"an unknown id still routes", {u"--open-project"_s, u"7d444840-9dc0-11d1-b245-5ffdce74fad2"_s}, {rootAtlas},
         SidebarRoute::forProject(*parseUuidText(u"7D444840-9DC0-11D1-B245-5FFDCE74FAD2"_s)), 1},
        {"first of an empty list", {u"--open-project"_s, u"first"_s}, {}, SidebarRoute::fixed(Kind::dashboard), 1},
        {"neither id nor first", {u"--open-project"_s, u"First"_s}, {rootAtlas}, SidebarRoute::fixed(Kind::dashboard), 1},
        {"no value", {u"--open-project"_s}, {rootAtlas}, SidebarRoute::fixed(Kind::dashboard), 0},
    };
    for (const auto &c : cases) {
        projects.list.clear();
        projects.loads = 0;
        projects.loadedList = c.loaded;
        auto root = makeRoot(c.arguments);
        // Called directly, without appear, so the load count holds only what resolving the
        // argument costs and not the loads of a normal start-up.
        runTask(root->openProjectFromArguments());
        EXPECT_EQ(root->selection(), c.selection) << c.what;
        EXPECT_EQ(projects.loads, c.loads) << c.what;
    }
}

// The same switch is tried with no projects and then with two. The first run must not fall back to
// an editor that creates a project; the second edits the first of the loaded list.
TEST_F(RootViewLaunch, editFirstProjectOpensTheEditorOnlyWithProjects)
{
    auto empty = makeRoot({u"--edit-first-project"_s});
    runTask(empty->startUp());
    EXPECT_FALSE(empty->dialogs()->projectEditor());

    projects.loadedList = QList<Project>{rootAtlas, rootBorealis};
    auto root = makeRoot({u"--edit-first-project"_s});
    runTask(root->startUp());
    ASSERT_TRUE(root->dialogs()->projectEditor());
    EXPECT_EQ(root->dialogs()->projectEditor()->project, rootAtlas);
}

} // namespace
