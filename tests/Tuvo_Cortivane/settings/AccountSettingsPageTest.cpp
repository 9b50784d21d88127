/*
 * Exercises the account page's state, and in some tests its QML, against a scripted backend, with
 * a hand-moved clock for delayed saves and retries. The fixture signs in and scripts the routes, a
 * test then builds the page and acts on it, and the checks cover both what the page says and which
 * requests were sent. Replies arrive through the event loop, so results are awaited with
 * waitUntil, while the clock moves only when a test advances it. The session and profile belong to
 * the service, which outlives any single page.
 */
#include "EventWait.h"
#include "InlineWindow.h"
#include "LogCapture.h"
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"
#include "TaskRunner.h"

#include "settings/account/AccountSettingsPageState.h"
#include "settings/account/EditableProfileFieldRowState.h"
#include "settings/SettingsViewState.h"
#include "preferences/InMemoryPreferences.h"

#include <QtQml/QQmlContext>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

// Adds the profile, its routes and the page to the signed-in base fixture. The page is a member of
// this derived class, so it is destroyed before the service and clock it was built with.
class AccountSettingsPageTest : public SignedInGatewayTest
{
protected:
    // Must run before makePage(), as the rows take their first drafts from the profile set here.
    void signInWithProfile()
    {
        signIn();
        service.setUserProfile(UserProfile::fromJson(profileRow({{"full_name", "Ada Lovelace"}, {"username", "ada"}})));
        // The server's name differs on purpose from the one set above: "Ada Lovelace" on the page
        // comes from the service, and "Ada L" can only come from a reload.
        backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow({{"full_name", "Ada L"}})));
        backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::oneRowChanged());
        backend.on("POST", "/auth/v1/logout", ScriptedReply{204, {}});
        // The three storage listings answer with empty arrays, so there are no stored files to
        // deal with.
        backend.on("POST", "/storage/v1/object/list/journal-recordings", ScriptedReply::json(200, Json::array()));
        backend.on("POST", "/storage/v1/object/list/journal-attachments", ScriptedReply::json(200, Json::array()));
        backend.on("POST", "/storage/v1/object/list/avatars", ScriptedReply::json(200, Json::array()));
        backend.on("DELETE", "/rest/v1/profiles", ScriptedReply{204, {}});
    }

    // Method and path of the account requests in the order they were made. Storage requests are
    // left out, so a test can compare the exact sequence without listing them.
    QList<QByteArray> accountCalls() const
    {
        QList<QByteArray> calls;
        for (const RecordedRequest &request : backend.requests())
            if (request.path.startsWith("/rest/") || request.path.startsWith("/auth/"))
                calls << request.method + ' ' + request.path;
        return calls;
    }

    std::unique_ptr<AccountSettingsPageState> page;
    // Kept apart from signing in, so that a test can script more routes before the page exists.
    void makePage() { page = std::make_unique<AccountSettingsPageState>(service, nullptr, nullptr, clock); }
};

TEST_F(AccountSettingsPageTest, TheProfileRowsStartFromTheProfileAndANameIsWrittenTrimmedOrAsNull)
{
    signInWithProfile();
    makePage();
    EXPECT_TRUE(page->hasProfile());
    EXPECT_EQ(page->email(), u"ada@example.com"_s);
    EXPECT_EQ(page->nameRow()->draft(), u"Ada Lovelace"_s);
    EXPECT_EQ(page->usernameRow()->draft(), u"ada"_s);

    // Forgets the requests made so far, so the count below covers this save alone.
    backend.clearRequests();
    page->nameRow()->setDraft(u"  Ada L  "_s);
    // The row saves by itself once the clock has moved on; no test calls a save.
    clock.advance(600ms);
    // Ends on a failed save as well as a good one, and the next line tells which it was.
    ASSERT_TRUE(waitUntil([&] { return page->nameRow()->saveState().kind != SaveState::Kind::saving; }));
    EXPECT_EQ(page->nameRow()->saveStateName(), u"saved"_s);
    const QList<RecordedRequest> updates = backend.requestsTo("PATCH", "/rest/v1/profiles");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].json()["full_name"], "Ada L");
    // The update carries only the edited column, so saving one name cannot overwrite the other.
    EXPECT_FALSE(updates[0].json().contains("username"));
    // The reload published "Ada L" while the save ran: the draft keeps what was typed.
    EXPECT_EQ(page->nameRow()->draft(), u"  Ada L  "_s);

    backend.clearRequests();
    // Three spaces trim to nothing. That is a valid edit which removes the username, so the row
    // still ends as saved.
    page->usernameRow()->setDraft(u"   "_s);
    clock.advance(600ms);
    ASSERT_TRUE(waitUntil([&] { return page->usernameRow()->saveState().kind == SaveState::Kind::saved; }));
    EXPECT_TRUE(backend.requestsTo("PATCH", "/rest/v1/profiles").value(0).json()["username"].is_null());
}

TEST_F(AccountSettingsPageTest, ASavedNameReachesTheLogOnlyAsItsLength)
{
    signInWithProfile();
    makePage();
    // The expected lengths are those of the typed texts: "Zephyrine Quellcrest" has 20 characters,
    // "zq_hidden_handle" has 16. The dash stands for the name that this save did not touch.
    const struct
    {
        const char *row;
        EditableProfileFieldRowState *field;
        QString typed;
        QString logged;
    } rows[] = {
        {"Name", page->nameRow(), u"Zephyrine Quellcrest"_s, u"Saved profile names (fullName: <20 chars>, username: -)"_s},
        {"Username", page->usernameRow(), u"zq_hidden_handle"_s, u"Saved profile names (fullName: -, username: <16 chars>)"_s},
    };
    for (const auto &r : rows) {
        // A new capture for each row, so one row's log line cannot satisfy the check for the
        // other.
        LogCapture log;
        r.field->setDraft(r.typed);
        clock.advance(600ms);
        ASSERT_TRUE(waitUntil([&] { return r.field->saveState().kind == SaveState::Kind::saved; })) << r.row;
        EXPECT_TRUE(log.contains(r.logged)) << r.row << ": " << log.lines().join(u'\n').toStdString();
        // The typed name must be absent from every line captured during the save, not just from
        // the summary line.
        for (const QString &line : log.lines())
            EXPECT_FALSE(line.contains(r.typed)) << r.row << ": " << line.toStdString();
    }
}

TEST_F(AccountSettingsPageTest, ARefusedDeletionKeepsTheProfileRowAndShowsItsReason)
{
    signInWithProfile();
    // The refusal comes in the body of a 200 reply, so the HTTP status alone does not tell whether
    // the account was deleted.
    backend.on("POST", "/rest/v1/rpc/delete_user_account",
               ScriptedReply::json(200, Json::array({{{"success", false}, {"message", "Active subscription"}}})));
    makePage();
    backend.clearRequests();
    page->askToDeleteAccount();
    EXPECT_TRUE(page->showDeleteConfirm());
    page->deleteAccount();
    // Set before deleteAccount() returns, with the reply still to come, so the page can block a
    // second action at once.
    EXPECT_TRUE(page->isDeleting());
    EXPECT_FALSE(page->showDeleteConfirm());
    ASSERT_TRUE(waitUntil([&] { return !page->isDeleting(); }));
    EXPECT_EQ(page->deleteError(), u"Failed to delete account: Active subscription"_s);
    // No DELETE on the profiles: the row has to survive when the procedure refuses. The logout is
    // sent all the same.
    EXPECT_EQ(accountCalls(), (QList<QByteArray>{"POST /rest/v1/rpc/delete_user_account", "POST /auth/v1/logout"}));
    // The local profile goes with the session, even though the server still has its row.
    EXPECT_FALSE(page->hasProfile());
    page->dismissErrors();
    EXPECT_EQ(page->deleteError(), QString());
}

TEST_F(AccountSettingsPageTest, ADeletionThatSucceedsRemovesTheRowAfterTheProcedureAndShowsNoMessage)
{
    signInWithProfile();
    backend.on("POST", "/rest/v1/rpc/delete_user_account", ScriptedReply::json(200, Json::array({{{"success", true}}})));
    makePage();
    backend.clearRequests();
    // Called without askToDeleteAccount(): the question is a separate step, and the deletion does
    // not depend on it.
    page->deleteAccount();
    ASSERT_TRUE(waitUntil([&] { return !page->isDeleting(); }));
    EXPECT_EQ(page->deleteError(), QString());
    // The sequence is what counts. The row is deleted only after the procedure has agreed, and the
    // logout comes last, when no further account request needs the session.
    EXPECT_EQ(accountCalls(), (QList<QByteArray>{"POST /rest/v1/rpc/delete_user_account", "DELETE /rest/v1/profiles",
                                                 "POST /auth/v1/logout"}));
    EXPECT_FALSE(page->isAuthenticated());
    EXPECT_FALSE(page->hasProfile());
}

TEST_F(AccountSettingsPageTest, SignOutEndsTheSessionAndAFailedOneIsShown)
{
    signInWithProfile();
    makePage();
    page->askToSignOut();
    EXPECT_TRUE(page->showSignOutConfirm());
    // Closing the question must leave the session as it was; only signOut() ends it.
    page->dismissConfirmations();
    EXPECT_FALSE(page->showSignOutConfirm());
    EXPECT_TRUE(page->isAuthenticated());

    page->signOut();
    ASSERT_TRUE(waitUntil([&] { return !page->isAuthenticated(); }));
    EXPECT_FALSE(page->hasProfile());
    EXPECT_EQ(page->signOutError(), QString());
    // Signed out, neither account action can be asked for.
    page->askToSignOut();
    // Both calls are made before either check, and neither may raise its question without a
    // session.
    page->askToDeleteAccount();
    EXPECT_FALSE(page->showSignOutConfirm());
    EXPECT_FALSE(page->showDeleteConfirm());
}

// The keyring refuses to forget the sign-in: signed out all the same, and the page says the keyring holds it until
// the keyring has removed it.
TEST_F(AccountSettingsPageTest, ASignOutTheKeyringRefusesIsDoneAndThePageSaysTheKeyringHoldsIt)
{
    signInWithProfile();
    makePage();
    // From here on the secret store fails, while the server's logout route still answers.
    secrets.setFailing(true);
    page->signOut();
    ASSERT_TRUE(waitUntil([&] { return !page->isAuthenticated(); }));
    // The refusal is not reported as a failed sign-out, because the session has ended; it gets a
    // notice of its own.
    EXPECT_EQ(page->signOutError(), QString());
    // The notice is due only once the removal has been held up for this long, so the clock has to
    // move before it can appear.
    clock.advance(AuthClient::signOutHeldAfter);
    ASSERT_TRUE(waitUntil([&] { return !page->keyringNotice().isEmpty(); }));
    EXPECT_EQ(page->keyringNotice(), AuthClient::signOutHeldSentence);

    secrets.setFailing(false);
    // Passes the delay before the first retry. With the store working again, that retry has to
    // clear the notice without anything being done on the page.
    clock.advance(AuthClient::sessionStoreRetryDelay(0));
    EXPECT_TRUE(waitUntil([&] { return page->keyringNotice().isEmpty(); })) << "the notice outlived its cause";
}

TEST_F(AccountSettingsPageTest, VersionFallbacks)
{
    // A missing version or build turns into a dash, each on its own, and an empty name falls back
    // to the application's. With all three empty the result is still a full line.
    EXPECT_EQ(AccountSettingsPageState::versionStringOf(u"Tuvo Cortivane"_s, u"1.4.0"_s, u"812"_s),
              u"Tuvo Cortivane 1.4.0 (812)"_s);
    EXPECT_EQ(AccountSettingsPageState::versionStringOf(u"Tuvo Cortivane"_s, u"1.4.0"_s, QString()),
              u"Tuvo Cortivane 1.4.0 (—)"_s);
    EXPECT_EQ(AccountSettingsPageState::versionStringOf(QString(), QString(), QString()), u"Tuvo Cortivane — (—)"_s);
}

// The page as the settings window opens it: a fresh state each time, its QML calling `appear`.
class AccountPageOpened
{
public:
    // Loads the window as part of construction. `window` can end up null, so a test checks it
    // before use.
    AccountPageOpened(SupabaseService &service, Clock &clock)
        : state(service, nullptr, nullptr, clock)
    {
        // Has to be set before the window is loaded, since the QML binds pageState to testPage as
        // it is created.
        harness.engine().rootContext()->setContextProperty(u"testPage"_s, &state);
        window = loadInlineWindow(harness, R"(
            import QtQuick
            import TuvoCortivane
            import TuvoCortivane.Settings
            Window {
                width: 620; height: 620; visible: true
                AccountSettingsPage { anchors.fill: parent; pageState: testPage }
            })");
    }

    // Declared before the harness so that it is destroyed after it: the QML bound to this state
    // goes first.
    AccountSettingsPageState state;
    QmlHarness harness;
    QQuickWindow *window = nullptr;
};

TEST_F(AccountSettingsPageTest, EachOpeningShowsTheNamesStoredNowAndAFailedReadSaysSoAndWritesNothing)
{
    signInWithProfile();
    // Stands for the server's row. The handler below captures it and readFails by reference, so
    // changing either one alters the next reply without scripting the route again.
    Json stored = profileRow({{"full_name", "Ada Lovelace"}, {"username", "ada"}});
    bool readFails = false;
    backend.replace("GET", "/rest/v1/profiles", [&](const RecordedRequest &) {
        return readFails ? ScriptedReply::json(500, {{"message", "upstream timed out"}}) : ScriptedReply::json(200, stored);
    });
    {
        AccountPageOpened first(service, clock);
        ASSERT_NE(first.window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !first.state.profileRead()->busy(); }));
        EXPECT_EQ(first.state.nameRow()->draft(), u"Ada Lovelace"_s);
    }
    // Another device renames the account between the two openings.
    stored["full_name"] = "Ada King";
    stored["username"] = "countess";
    {
        AccountPageOpened second(service, clock);
        ASSERT_NE(second.window, nullptr);
        // The service still had "Ada Lovelace" from the first opening, so this name can only come
        // from a new read.
        ASSERT_TRUE(waitUntil([&] { return second.state.nameRow()->draft() == u"Ada King"_s; }))
            << second.state.nameRow()->draft().toStdString();
        EXPECT_EQ(second.state.usernameRow()->draft(), u"countess"_s);
        // After a good read the notice about reading stays hidden.
        EXPECT_EQ(second.harness.findItem(u"accountProfileRead"_s)->isVisible(), false);
    }

    // A read the server refuses keeps what the page shows, says so, and sends nothing.
    readFails = true;
    backend.clearRequests();
    AccountPageOpened third(service, clock);
    ASSERT_NE(third.window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !third.state.profileRead()->sentence().isEmpty(); }));
    // The page gives its own wording; the server's "upstream timed out" is not shown to the user.
    EXPECT_EQ(third.state.profileRead()->sentence(), u"Couldn't read your profile. The server had a problem. Try again in a moment."_s);
    EXPECT_TRUE(third.harness.findItem(u"accountProfileRead"_s)->isVisible());
    // This is a new page state whose own read failed, so the name comes from the profile the
    // service kept after the second opening.
    EXPECT_EQ(third.state.nameRow()->draft(), u"Ada King"_s);
    // More than three times the 600 ms after which an edited row saves in the tests above, so a
    // draft wrongly taken for an edit would have been sent by now.
    clock.advance(2s);
    EXPECT_TRUE(backend.requestsTo("PATCH", "/rest/v1/profiles").isEmpty());
}

// Signed in with a profile the server would not give: the Account page and the settings sidebar say the
// profile could not be read, never that nobody is signed in; signed out, both say so.
TEST_F(AccountSettingsPageTest, AnUnreadableProfileIsNeverSaidAsSignedOut)
{
    // Plain signIn(), because here the session exists but the profile must never arrive.
    signIn();
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(500, {{"code", "XX000"}, {"message", "internal server error"}}));
    InMemoryPreferences preferences;
    // Built on the same service as the page, so both have to tell a missing profile from a missing
    // session.
    SettingsViewState sidebar(preferences, std::nullopt, &service);
    AccountPageOpened opened(service, clock);
    ASSERT_NE(opened.window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !opened.state.profileRead()->sentence().isEmpty(); }));
    EXPECT_TRUE(opened.harness.findItem(u"accountProfileRead"_s)->isVisible());
    // Collects the text of each visible item that has a text property. contains() on the list
    // compares whole strings, so the phrase inside a longer sentence would not count.
    const auto shownTexts = [](QQuickWindow *window) {
        QStringList texts;
        for (QQuickItem *item : window->contentItem()->findChildren<QQuickItem *>())
            if (item->isVisible() && item->property("text").isValid())
                texts << item->property("text").toString();
        return texts;
    };
    EXPECT_FALSE(shownTexts(opened.window).contains(u"Not signed in"_s)) << shownTexts(opened.window).join(u" | "_s).toStdString();
    EXPECT_EQ(sidebar.accountEmail(), u"Couldn't read your profile."_s);

    // This test skips signInWithProfile(), so it has to script the logout route itself.
    backend.on("POST", "/auth/v1/logout", ScriptedReply{204, {}});
    runTask(service.signOut());
    ASSERT_FALSE(service.currentUserId());
    // The window opened before the sign-out has to change by itself; it is not loaded again.
    EXPECT_TRUE(waitUntil([&] { return opened.harness.findItem(u"accountNotSignedIn"_s)->isVisible(); }));
    EXPECT_EQ(sidebar.accountEmail(), u"Not signed in"_s);
}

TEST_F(AccountSettingsPageTest, Pictures)
{
    signInWithProfile();
    makePage();
    QmlHarness harness;
    // The harness is local and the page belongs to the fixture, so the QML is gone before the
    // object it binds to.
    harness.engine().rootContext()->setContextProperty(u"testPage"_s, page.get());
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Settings
        Window {
            width: 620; height: 620; visible: true
            AccountSettingsPage { anchors.fill: parent; pageState: testPage }
        })");
    ASSERT_NE(window, nullptr);
    // A window that is not yet exposed may have drawn nothing, so this comes before the first
    // picture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(harness.findItem(u"accountNameRow"_s)->isVisible());
    EXPECT_FALSE(harness.findItem(u"accountNotSignedIn"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"account-page-signed-in"_s).isEmpty());
    page->askToDeleteAccount();
    EXPECT_TRUE(waitUntil([&] { return harness.find(u"deleteConfirmDialog"_s)->property("visible").toBool(); }));
    // Closes the question again, so the dialog does not cover the pictures that follow.
    page->dismissConfirmations();

    // The procedure does not answer while the picture is taken.
    backend.on("POST", "/rest/v1/rpc/delete_user_account", [](const RecordedRequest &) {
        return ScriptedReply::json(500, {{"message", "down"}});
    });
    page->deleteAccount();
    ASSERT_TRUE(page->isDeleting());
    // Checked straight after the call: the overlay follows isDeleting without waiting for the
    // reply.
    EXPECT_TRUE(harness.findItem(u"deletingOverlay"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"account-page-deleting"_s).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !page->isDeleting(); }));
    // A deletion that fails still ends signed out, so the last picture shows the page without an
    // account.
    EXPECT_TRUE(waitUntil([&] { return harness.findItem(u"accountNotSignedIn"_s)->isVisible(); }));
    EXPECT_FALSE(harness.saveGrab(u"account-page-delete-failed"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
