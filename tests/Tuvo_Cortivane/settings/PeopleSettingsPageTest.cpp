/*
 * Drives the people settings state and its search section over a scripted HTTP backend and a
 * virtual clock, then shows the QML page over the same state. A test scripts replies with
 * backend.on, acts on the page and waits until the state shows the outcome. Held replies stop a
 * request halfway, so that busy states and second presses can be checked before the answer is let
 * go. The search pause runs out when a test advances the clock. The list texts and the red and
 * status lines are read back from the page state, or from the drawn items in the render tests.
 */
#include "EventWait.h"
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "SignedInGatewayFixture.h"

#include "settings/people/PeopleSearchSectionState.h"
#include "settings/people/PeopleSettingsPageState.h"
#include "sharing/CollaborationService.h"
#include "support/BackendDates.h"

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

using namespace Qt::Literals::StringLiterals;

namespace quorvel::test {
namespace {

using Row = nlohmann::ordered_json;

// Ends in a slash, so that a function name appended to it gives the whole path a reply is scripted
// under.
const QByteArray rpc = "/rest/v1/rpc/";
const QByteArray connectionsPath = "/rest/v1/collaborator_connections";
const QByteArray searchPath = "/rest/v1/rpc/search_users";
const QByteArray invitePath = "/functions/v1/send-app-invite";
// The render test spells this id out again in the object name of Bob's hit, so the two have to
// change together.
const char *bobId = "22222222-0000-4000-8000-0000000000bb";

// A JSON text, or null for none.
Row textOrNull(const char *text)
{
    // The check comes first because building a JSON string from a null character pointer is
    // undefined behaviour.
    return text ? Row(text) : Row(nullptr);
}

Row hit(const char *id, const char *name, const char *username)
{
    // A braced list made up of pairs that start with a string becomes a JSON object in nlohmann,
    // not an array of arrays. A user without a username passes null and gets a JSON null.
    return {{"user_id", id}, {"email", nullptr}, {"full_name", name}, {"username", textOrNull(username)}, {"avatar_url", nullptr}};
}

Row personRow(const char *connection, const char *person, const char *name, const char *email)
{
    // The connection and the person have separate ids: accept, decline and remove take the
    // connection's, while a search hit is matched by the person's.
    return {{"connection_id", connection}, {"collaborator_id", person}, {"email", textOrNull(email)}, {"full_name", name},
            {"username", nullptr}, {"avatar_url", nullptr}, {"connected_at", "2026-02-01T08:00:00Z"}};
}

Row requestRow(const char *id, const char *requester, const char *name)
{
    Row row{{"invitation_id", id}, {"requester_id", requester}, {"requested_at", "2026-03-01T08:00:00Z"}};
    // Without a name the key is left out altogether, unlike the JSON null that textOrNull gives.
    // The page then has to come up with a title and initials of its own.
    if (name)
        row["full_name"] = name;
    return row;
}

Row sentRow(const char *id, const char *recipient, const char *name, const char *email)
{
    return {{"invitation_id", id}, {"recipient_id", recipient}, {"full_name", name}, {"email", textOrNull(email)},
            {"sent_at", "2026-03-01T08:00:00Z"}};
}

class PeopleSettingsPageTest : public SignedInGatewayTest
{
protected:
    PeopleSettingsPageTest()
    {
        // The members below are built before this body runs, so the collaboration service and the
        // page exist before the clock is set and the sign-in happens.
        clock.advanceTo(QDateTime(QDate(2026, 3, 4), QTime(9, 15, 27), Qt::UTC));
        signIn();
    }

    void answerLists(const Row &people, const Row &requests, const Row &sent)
    {
        // Scripts the list calls together. The shared entries and projects are always empty, since
        // these tests look at people, requests and sent invitations. Calling it again midway
        // changes what the next reload brings.
        backend.on("POST", rpc + "get_collaborators", ScriptedReply::json(200, people));
        backend.on("POST", rpc + "get_pending_invitations", ScriptedReply::json(200, requests));
        backend.on("POST", rpc + "get_sent_invitations", ScriptedReply::json(200, sent));
        backend.on("POST", rpc + "get_shared_entries_for_user", ScriptedReply::json(200, Row::array()));
        backend.on("POST", rpc + "get_shared_projects_for_user", ScriptedReply::json(200, Row::array()));
    }

    // Types the text and lets the search's pause run out.
    void typeAndWait(const QString &text)
    {
        search().setQuery(text);
        // Exactly the length of the pause: the first search test shows that 299 ms start nothing
        // and the next millisecond does.
        clock.advance(std::chrono::milliseconds(300));
    }

    PeopleSearchSectionState &search() { return *page.search(); }
    // Gives the state of a hit's button: connect, busy, requested or connected. The row has to be
    // listed already, so tests wait for the results first.
    QString control(int row) const { return page.search()->results().at(row).toMap().value(u"control"_s).toString(); }

    // The order matters: the service takes the notification center and the page takes the service,
    // so each is built after what it uses and destroyed before it.
    NotificationCenter center;
    CollaborationService collaboration{service, center};
    PeopleSettingsPageState page{collaboration, clock};
};

TEST(PeopleSearchRules, looksLikeEmailWantsAnInnerAtAndADotAfterTheLastOne)
{
    const struct
    {
        QString text;
        bool email;
    } cases[] = {
        {u"a@b"_s, false},          {u"a@b.c"_s, true},      {u"@a.b"_s, false},     {u"a.b@"_s, false},
        {u"a@@b.c"_s, true},        {u" a@b.c \n"_s, true},  {u"a b@c d.e"_s, true}, {u"a.b@c"_s, false},
        {u"a@b.c@d"_s, false},      {u""_s, false},          {u"   "_s, false},      {u"name"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PeopleSearchSectionState::looksLikeEmail(c.text), c.email) << c.text.toStdString();
}

TEST_F(PeopleSettingsPageTest, searchWaitsForAPauseAndSearchesOnlyTheLastText)
{
    backend.on("POST", searchPath, ScriptedReply::json(200, Row::array({hit(bobId, "Bob Stone", "bobs")})));
    // Trimmed, this is a single character, so even a full second starts no search.
    search().setQuery(u" b "_s);
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(backend.requests().isEmpty()) << "one character never searches";

    search().setQuery(u"b"_s);
    search().setQuery(u"bo"_s);
    // The pause starts afresh with each text. At 200 ms " bob" replaces "bo", so the 299 ms that
    // follow end 499 ms after "bo" and still nothing is sent.
    clock.advance(std::chrono::milliseconds(200));
    search().setQuery(u" bob"_s);
    clock.advance(std::chrono::milliseconds(299));
    // Searching is reported from the moment the request starts, not while the pause runs.
    EXPECT_FALSE(search().isSearching());
    EXPECT_TRUE(backend.requests().isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(search().isSearching());
    ASSERT_TRUE(waitUntil([&] { return !search().isSearching(); }));
    ASSERT_EQ(backend.requests().size(), 1);
    // The body is compared as text, so an extra field or an untrimmed query would fail here as
    // well.
    EXPECT_EQ(backend.requests().first().json().dump(), R"({"search_query":"bob"})") << "trimmed, searched once";
    ASSERT_EQ(search().results().size(), 1);
    const QVariantMap row = search().results().first().toMap();
    EXPECT_EQ(row.value(u"title"_s), u"Bob Stone"_s);
    EXPECT_EQ(row.value(u"caption"_s), u"@bobs"_s);
    EXPECT_EQ(row.value(u"initials"_s), u"BS"_s);
    EXPECT_EQ(control(0), u"connect"_s);

    // A newer search keeps the old hits listed until it answers; a single character empties them.
    search().setQuery(u"bobby"_s);
    // The clock isn't advanced after "bobby", so no second search has started and the list still
    // comes from "bob".
    EXPECT_EQ(search().results().size(), 1);
    search().setQuery(u"b"_s);
    EXPECT_TRUE(search().results().isEmpty());
}

TEST_F(PeopleSettingsPageTest, aLateAnswerAfterTheFieldWasClearedIsDropped)
{
    backend.on("POST", searchPath,
               ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Row::array({hit(bobId, "Bob Stone", "bobs")}))));
    typeAndWait(u"bob"_s);
    // Clearing the field before the request has reached the backend would test the pause instead
    // of a late answer.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    EXPECT_TRUE(search().isSearching());
    EXPECT_FALSE(search().showsInvite());

    search().setQuery(u""_s);
    EXPECT_FALSE(search().isSearching()) << "the progress row goes at once";
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return backend.requests().size() == 1 && backend.heldReplyCount() == 0; }));
    // Without this exchange the checks below could pass merely because the late answer had not
    // been delivered yet.
    roundTrip(); // the late answer has reached the search
    EXPECT_TRUE(search().results().isEmpty());
    EXPECT_FALSE(search().isSearching());
}

TEST_F(PeopleSettingsPageTest, aPageThatGoesAwayLeavesItsSearchAndActionsBehindSafely)
{
    backend.on("POST", searchPath,
               ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Row::array({hit(bobId, "Bob Stone", "bobs")}))));
    backend.on("PATCH", connectionsPath, ScriptedReply::heldUntilReleased(ScriptedReply::json(200, Row::array())));
    answerLists(Row::array(), Row::array(), Row::array());
    // A second page state over the same service, on the heap so that it can be destroyed while its
    // requests are open. The fixture's own page lives on.
    auto closing = std::make_unique<PeopleSettingsPageState>(collaboration, clock);
    closing->search()->setQuery(u"bob"_s);
    closing->decline(u"99999999-0000-4000-8000-000000000012"_s);
    clock.advance(std::chrono::milliseconds(300));
    // The two held replies are the search, sent once the pause had run out, and the PATCH of the
    // decline.
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 2; }));
    // The page has to go before the replies are released, so that both answers arrive when their
    // page no longer exists.
    closing.reset();
    backend.releaseHeldReplies();
    // The reload that follows a decline asks for the pending requests, so seeing that call proves
    // the decline ran to its end without the page.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("POST", rpc + "get_pending_invitations").size() == 1; }))
        << "the decline the page started still finishes, its reload included";

    // A pause that ends after the page went asks nothing.
    auto paused = std::make_unique<PeopleSettingsPageState>(collaboration, clock);
    paused->search()->setQuery(u"cy"_s);
    paused.reset();
    clock.advance(std::chrono::milliseconds(300));
    QCoreApplication::processEvents();
    // The one request is the first page's search, as the record isn't cleared in between. A search
    // for "cy" would make it two.
    EXPECT_EQ(backend.requestsTo("POST", searchPath).size(), 1);
}

TEST_F(PeopleSettingsPageTest, aHitsControlFollowsConnectionsAndRequestsAndConnectingShowsProgress)
{
    const char *cyId = "33333333-0000-4000-8000-0000000000cc";
    backend.on("POST", searchPath,
               ScriptedReply::json(200, Row::array({hit(bobId, "Bob Stone", "bobs"), hit(cyId, "Cy Young", nullptr)})));
    const JsonOptions dates = JsonOptions::withDates(BackendDates::strategy());
    // Cy is put into both lists at once, with the same person id, to see which one decides the
    // button. The lists are set directly, so no load is needed.
    collaboration.setCollaborators({Collaborator::fromJson(personRow("99999999-0000-4000-8000-000000000001", cyId, "Cy", nullptr), dates)});
    collaboration.setSentInvitations({SentInvitation::fromJson(sentRow("99999999-0000-4000-8000-000000000002", cyId, "Cy", nullptr), dates)});
    // The scripted answer returns both people whatever is asked, Bob first, so row 0 is Bob and
    // row 1 is Cy.
    typeAndWait(u"young"_s);
    ASSERT_TRUE(waitUntil([&] { return search().results().size() == 2; }));
    EXPECT_EQ(control(0), u"connect"_s);
    EXPECT_EQ(control(1), u"connected"_s) << "connected wins over requested";

    // A refused request leaves "Connect" and shows the red line.
    backend.on("POST", connectionsPath, ScriptedReply::json(409, {{"code", "23505"}, {"message", "duplicate key"}}));
    search().connectWith(QString::fromLatin1(bobId));
    // Read right after the call, with no wait: the button is busy before the request is answered.
    EXPECT_EQ(control(0), u"busy"_s);
    ASSERT_TRUE(waitUntil([&] { return control(0) == u"connect"_s; }));
    EXPECT_TRUE(page.errorText().startsWith(u"Failed to send invitation: "_s));

    backend.on("POST", connectionsPath, ScriptedReply::heldUntilReleased(ScriptedReply::json(201, Row::array())));
    // From here on the sent list names Bob as recipient, which agrees with the "requested" button
    // expected at the end.
    backend.on("POST", rpc + "get_sent_invitations",
               ScriptedReply::json(200, Row::array({sentRow("99999999-0000-4000-8000-000000000003", bobId, "Bob Stone", nullptr)})));
    // Drops the refused attempt from the record, so that the count of one below covers just the
    // two presses that follow.
    backend.clearRequests();
    search().connectWith(QString::fromLatin1(bobId));
    EXPECT_TRUE(page.errorText().isEmpty()) << "an action starts by clearing the lines";
    // The first request is unanswered until its held reply is released, so this press meets a
    // running action.
    search().connectWith(QString::fromLatin1(bobId));
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return !page.status().isEmpty(); }));
    // The request carries an id; the line has the name shown in the hit.
    EXPECT_EQ(page.status(), u"Request sent to Bob Stone."_s);
    EXPECT_EQ(control(0), u"requested"_s);
    EXPECT_EQ(backend.requestsTo("POST", connectionsPath).size(), 1) << "a second press while it runs sends nothing";
}

TEST_F(PeopleSettingsPageTest, anAddressThatFindsNobodyIsInvitedOnceAndTheFieldEmpties)
{
    backend.on("POST", searchPath, ScriptedReply::json(200, Row::array()));
    search().setQuery(u"  Cy@Example.com "_s);
    // The invite row is offered during the pause, hidden while the search runs, and offered again
    // once the answer lists nobody.
    EXPECT_TRUE(search().showsInvite()) << "offered during the pause while nothing is listed";
    // The title repeats the text as typed: two spaces in front, and one behind it before the space
    // of the sentence itself.
    EXPECT_EQ(search().inviteTitle(), u"  Cy@Example.com  isn't on Tuvo yet"_s);
    clock.advance(std::chrono::milliseconds(300));
    EXPECT_FALSE(search().showsInvite()) << "hidden while the search runs";
    ASSERT_TRUE(waitUntil([&] { return search().showsInvite(); }));

    backend.on("POST", invitePath,
               ScriptedReply::heldUntilReleased(ScriptedReply::json(
                   200, {{"invite_id", "aaaaaaaa-0000-4000-8000-000000000009"}, {"token", "t"}, {"already_existed", true}})));
    backend.clearRequests();
    search().invite();
    EXPECT_TRUE(search().isInviting());
    search().invite();
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return !search().isInviting(); }));
    const QList<RecordedRequest> invites = backend.requestsTo("POST", invitePath);
    ASSERT_EQ(invites.size(), 1) << "the second press waited";
    // The address is trimmed and put in lower case for the request, while the status line below is
    // trimmed but keeps the typed capitals.
    EXPECT_EQ(invites.first().json().dump(), R"({"email":"cy@example.com","context_type":"connection"})");
    EXPECT_EQ(page.status(), u"Invite sent to Cy@Example.com."_s);
    // Emptying the field also takes the invite row away, since there is no address left to offer.
    EXPECT_EQ(search().query(), u""_s);
    EXPECT_FALSE(search().showsInvite());

    // Signed out, every search finds nobody, and the invite says why it cannot go.
    service.publishSignedOut();
    search().setQuery(u"dee@example.com"_s);
    clock.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntil([&] { return search().showsInvite(); }));
    search().invite();
    ASSERT_TRUE(waitUntil([&] { return !page.errorText().isEmpty(); }));
    // The earlier success line doesn't stand in for this failure: the wait above is on the error
    // text, which names the missing sign-in.
    EXPECT_EQ(page.errorText(), u"You must be logged in to perform this action."_s);
    EXPECT_EQ(search().query(), u"dee@example.com"_s) << "the field is left as it was";
}

TEST_F(PeopleSettingsPageTest, rowActionsSetTheirLinesAndWaitWhileTheyRun)
{
    // The last digits of the ids tell the rows apart: 10 is Dee's connection, 11 Bob's request, 12
    // the request without a name and 13 the invitation sent to Eve.
    answerLists(Row::array({personRow("99999999-0000-4000-8000-000000000010", "44444444-0000-4000-8000-000000000044",
                                      "Dee Park", "dee@example.com")}),
                Row::array({requestRow("99999999-0000-4000-8000-000000000011", bobId, "Bob Stone"),
                            requestRow("99999999-0000-4000-8000-000000000012", "55555555-0000-4000-8000-000000000055", nullptr)}),
                Row::array({sentRow("99999999-0000-4000-8000-000000000013", "66666666-0000-4000-8000-000000000066",
                                    "Eve Moss", "eve@example.com")}));
    page.appear();
    // Both conditions are needed, so that the wait can't end on an idle service whose lists
    // haven't come in.
    ASSERT_TRUE(waitUntil([&] { return !collaboration.isLoading() && page.requests().size() == 2; }));
    EXPECT_EQ(page.requests().at(1).toMap().value(u"title"_s), u"Someone"_s);
    EXPECT_EQ(page.requests().at(1).toMap().value(u"initials"_s), u"??"_s);
    EXPECT_EQ(page.sent().first().toMap().value(u"initials"_s), u"EM"_s);
    EXPECT_EQ(page.people().first().toMap().value(u"caption"_s), u"dee@example.com"_s);

    // A refused accept: the red line, the request still listed, nothing reloaded.
    backend.on("PATCH", connectionsPath, ScriptedReply::json(403, {{"code", "42501"}, {"message", "permission denied"}}));
    backend.clearRequests();
    page.accept(u"99999999-0000-4000-8000-000000000011"_s);
    ASSERT_TRUE(waitUntil([&] { return !page.errorText().isEmpty(); }));
    EXPECT_TRUE(page.errorText().startsWith(u"Operation failed: "_s));
    EXPECT_EQ(page.requests().size(), 2);
    // The record was cleared just before, so the single request is the refused PATCH and no list
    // was asked for again.
    EXPECT_EQ(backend.requests().size(), 1);

    // The second sender withdrew the request meanwhile: the accept changes no row, says so, and the
    // lists reload without it.
    backend.on("PATCH", connectionsPath, ScriptedReply::json(200, Row::array()));
    answerLists(Row::array({personRow("99999999-0000-4000-8000-000000000010", "44444444-0000-4000-8000-000000000044",
                                      "Dee Park", "dee@example.com")}),
                Row::array({requestRow("99999999-0000-4000-8000-000000000011", bobId, "Bob Stone")}),
                Row::array({sentRow("99999999-0000-4000-8000-000000000013", "66666666-0000-4000-8000-000000000066",
                                    "Eve Moss", "eve@example.com")}));
    backend.clearRequests();
    page.accept(u"99999999-0000-4000-8000-000000000012"_s);
    // The previous red line would end this wait at once if accept didn't clear it before
    // returning.
    ASSERT_TRUE(waitUntil([&] { return !page.errorText().isEmpty(); }));
    EXPECT_EQ(page.errorText(), u"This request is no longer there."_s);
    EXPECT_TRUE(page.status().isEmpty()) << "nobody was connected";
    // Though nothing was accepted, the lists are fetched again, once each, which is how the
    // withdrawn request leaves the page.
    EXPECT_EQ(backend.requestsTo("POST", rpc + "get_collaborators").size(), 1);
    EXPECT_EQ(backend.requestsTo("POST", rpc + "get_pending_invitations").size(), 1);
    ASSERT_EQ(page.requests().size(), 1);
    EXPECT_EQ(page.requests().first().toMap().value(u"title"_s), u"Bob Stone"_s);
    EXPECT_FALSE(page.requests().first().toMap().value(u"busy"_s).toBool());
    EXPECT_EQ(page.people().size(), 1);

    // Accepting: the row waits, a second press sends nothing, then everything is loaded again.
    backend.on("PATCH", connectionsPath,
               ScriptedReply::heldUntilReleased(
                   ScriptedReply::json(200, Row::array({{{"id", "99999999-0000-4000-8000-000000000011"}}}))));
    // Bob moves from the requests to the people under the same id, 11. Request 12 comes back so
    // that the decline further down has a row to work on.
    answerLists(Row::array({personRow("99999999-0000-4000-8000-000000000011", bobId, "Bob Stone", nullptr)}),
                Row::array({requestRow("99999999-0000-4000-8000-000000000012", "55555555-0000-4000-8000-000000000055", nullptr)}),
                Row::array());
    backend.clearRequests();
    // This PATCH is answered with one changed row and counts as accepted. The empty array above
    // had status 200 too, but meant that no row matched.
    page.accept(u"99999999-0000-4000-8000-000000000011"_s);
    EXPECT_TRUE(page.errorText().isEmpty());
    // The row is marked busy before the call returns, so the second accept below finds the action
    // already running.
    EXPECT_TRUE(page.requests().first().toMap().value(u"busy"_s).toBool());
    page.accept(u"99999999-0000-4000-8000-000000000011"_s);
    ASSERT_TRUE(waitUntil([&] { return backend.heldReplyCount() == 1; }));
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitUntil([&] { return !page.status().isEmpty(); }));
    EXPECT_EQ(page.status(), u"You're connected with Bob Stone."_s);
    EXPECT_EQ(backend.requestsTo("PATCH", connectionsPath).size(), 1);
    // Still one request, but now the nameless one: Bob's row went to the people list with the
    // reload.
    EXPECT_EQ(page.requests().size(), 1);
    ASSERT_EQ(page.people().size(), 1);
    EXPECT_EQ(page.people().first().toMap().value(u"title"_s), u"Bob Stone"_s);

    // Declining shows no line of its own and clears the earlier one; removing names the person.
    backend.on("PATCH", connectionsPath, ScriptedReply::json(200, Row::array()));
    // The people reply isn't touched here, so Bob stays listed for the removal that follows.
    backend.on("POST", rpc + "get_pending_invitations", ScriptedReply::json(200, Row::array()));
    page.decline(u"99999999-0000-4000-8000-000000000012"_s);
    // Checked twice: here because starting the decline clears "You're connected", and after the
    // reload because finishing it writes nothing new.
    EXPECT_TRUE(page.status().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return page.requests().isEmpty(); }));
    EXPECT_TRUE(page.status().isEmpty());

    backend.on("DELETE", connectionsPath, ScriptedReply::json(200, Row::array()));
    backend.on("POST", rpc + "get_collaborators", ScriptedReply::json(200, Row::array()));
    page.remove(u"99999999-0000-4000-8000-000000000011"_s);
    ASSERT_TRUE(waitUntil([&] { return !page.status().isEmpty(); }));
    // The reloaded people list is empty, so the name has to come from the row as it was listed
    // before the removal.
    EXPECT_EQ(page.status(), u"Removed Bob Stone."_s);
    EXPECT_TRUE(page.people().isEmpty());
}

// Draws the real QML page over the fixture's page state, so tests can change the service or the
// state and read the outcome from the items. Helpers look items up by object name each time, as
// rows are created and dropped with the lists.
class PeopleSettingsPageRenderTest : public PeopleSettingsPageTest
{
protected:
    QQuickWindow *load()
    {
        // Set before the window is loaded, because the page binds pageState to this name while it
        // is being created.
        harness.engine().rootContext()->setContextProperty(u"testPage"_s, &page);
        return loadInlineWindow(harness, R"(
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Settings
import QtQuick
Window {
    width: 620; height: 620; visible: true
    color: Palette.window
    PeopleSettingsPage { anchors.fill: parent; pageState: testPage }
})");
    }

    // Repeater rows have no QObject parent: the search walks the item tree.
    static QQuickItem *itemIn(QQuickItem *root, const QString &objectName)
    {
        // A parent is tested before its children, depth first, and the first match wins: a name
        // shared by several rows finds the earliest one in the item tree. A null root gives null.
        if (!root || root->objectName() == objectName)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = itemIn(child, objectName))
                return found;
        }
        return nullptr;
    }
    QQuickItem *item(const QString &objectName) const
    {
        // Null until a window has been loaded, so shown() is then false rather than a crash.
        return harness.window() ? itemIn(harness.window()->contentItem(), objectName) : nullptr;
    }
    // The item has to exist, as its property is read without a check; tests make sure of that with
    // shown() or a wait.
    QString text(const QString &objectName) const { return item(objectName)->property("text").toString(); }
    bool shown(const QString &objectName) const
    {
        const QQuickItem *found = item(objectName);
        // In Qt Quick an item under a hidden parent isn't visible either, so a row inside a hidden
        // section counts as not shown.
        return found && found->isVisible();
    }

    // Belongs to the derived class, so the window and its bindings are destroyed before the page
    // state they read.
    QmlHarness harness;
};

TEST_F(PeopleSettingsPageRenderTest, ThePageShowsItsSectionsAsTheListsAndMessagesChange)
{
    // Scripted before loading, so that requests made as the page appears already have their
    // answers.
    answerLists(Row::array(), Row::array(), Row::array());
    QQuickWindow *window = load();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitUntil([&] { return !collaboration.isLoading(); }));
    EXPECT_TRUE(shown(u"peopleEmpty"_s));
    EXPECT_FALSE(shown(u"peopleRequestsHeader"_s)) << "no empty state for requests";
    EXPECT_FALSE(shown(u"peopleSentHeader"_s));
    EXPECT_FALSE(shown(u"peopleError"_s));
    EXPECT_FALSE(harness.saveGrab(u"people-page-empty"_s).isEmpty());

    answerLists(Row::array({personRow("99999999-0000-4000-8000-000000000010", "44444444-0000-4000-8000-000000000044",
                                      "Dee Park", "dee@example.com")}),
                Row::array({requestRow("99999999-0000-4000-8000-000000000011", bobId, "Bob Stone")}),
                Row::array({sentRow("99999999-0000-4000-8000-000000000013", "66666666-0000-4000-8000-000000000066",
                                    "Eve Moss", "eve@example.com")}));
    runTask(collaboration.loadAll());
    ASSERT_EQ(page.requests().size(), 1);
    // The state has the new rows at once, but the items for them may be created later, hence the
    // wait.
    ASSERT_TRUE(waitUntil([&] { return shown(u"peopleRequest_99999999-0000-4000-8000-000000000011"_s); }));
    EXPECT_TRUE(shown(u"peopleRequestsHeader"_s));
    EXPECT_TRUE(shown(u"peopleSent_99999999-0000-4000-8000-000000000013"_s));
    EXPECT_TRUE(shown(u"peoplePerson_99999999-0000-4000-8000-000000000010"_s));
    EXPECT_FALSE(shown(u"peopleEmpty"_s));
    EXPECT_FALSE(harness.saveGrab(u"people-page-lists"_s).isEmpty());

    backend.on("PATCH", connectionsPath, ScriptedReply::json(403, {{"code", "42501"}, {"message", "permission denied"}}));
    // One request is listed, so the first button with this name is Bob's.
    QQuickItem *accept = item(u"peopleAccept"_s);
    ASSERT_TRUE(accept);
    // mouseClick wants window coordinates, so the middle of the button is mapped from the item to
    // the scene.
    QTest::mouseClick(window, Qt::LeftButton, {}, accept->mapToScene({accept->width() / 2, accept->height() / 2}).toPoint());
    ASSERT_TRUE(waitUntil([&] { return shown(u"peopleError"_s); }));
    EXPECT_TRUE(text(u"peopleError"_s).startsWith(u"Operation failed: "_s));
    EXPECT_FALSE(harness.saveGrab(u"people-page-failure"_s).isEmpty());

    backend.on("POST", searchPath, ScriptedReply::json(200, Row::array({hit(bobId, "Bob Stone", "bobs")})));
    typeAndWait(u"bob"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"peopleHit_22222222-0000-4000-8000-0000000000bb"_s); }));
    EXPECT_TRUE(shown(u"peopleConnect"_s));
    EXPECT_FALSE(shown(u"peopleInviteRow"_s));
    EXPECT_FALSE(harness.saveGrab(u"people-page-search"_s).isEmpty());

    backend.on("POST", searchPath, ScriptedReply::json(200, Row::array()));
    QQuickItem *field = item(u"peopleSearchField"_s);
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    // Selects what the field holds, so the typed address replaces it instead of being added to it.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    // Looping over the literal itself would also type its terminating null character; the
    // std::string leaves it out.
    for (const char key : std::string("cy@example.com"))
        QTest::keyClick(window, key);
    EXPECT_EQ(search().query(), u"cy@example.com"_s) << "the field writes the query";
    // Typing didn't move the virtual clock, so the pause for the whole address is run out here in
    // one step.
    clock.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntil([&] { return shown(u"peopleInviteRow"_s); }));
    EXPECT_EQ(text(u"peopleInviteTitle"_s), u"cy@example.com isn't on Tuvo yet"_s);
    EXPECT_TRUE(item(u"peopleInvite"_s)->isEnabled());
    EXPECT_FALSE(harness.saveGrab(u"people-page-invite"_s).isEmpty());
}

// The page has its title as the others do, and a right-to-left name starts beside its avatar, as on the
// Team page, not at the far end of the row.
TEST_F(PeopleSettingsPageRenderTest, ThePageHasItsTitleAndARightToLeftNameSitsBesideItsAvatar)
{
    // One name in each writing direction, so the same distance is checked for both in the loop
    // below.
    answerLists(Row::array({personRow("99999999-0000-4000-8000-000000000010", "44444444-0000-4000-8000-000000000044",
                                      "ميرا حداد", "mira@example.com"),
                            personRow("99999999-0000-4000-8000-000000000014", "44444444-0000-4000-8000-000000000045",
                                      "Dee Park", "dee@example.com")}),
                Row::array(), Row::array());
    QQuickWindow *window = load();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitUntil([&] { return page.people().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return shown(u"peoplePerson_99999999-0000-4000-8000-000000000010"_s); }));
    EXPECT_FALSE(harness.saveGrab(u"people-page-right-to-left"_s).isEmpty());
    ASSERT_TRUE(shown(u"peopleTitle"_s));
    EXPECT_EQ(text(u"peopleTitle"_s), u"People"_s);
    EXPECT_GE(item(u"peopleTitle"_s)->mapToScene(QPointF(0, 0)).y(), 16) << "below the page's top margin";
    for (const char *id : {"99999999-0000-4000-8000-000000000010", "99999999-0000-4000-8000-000000000014"}) {
        QQuickItem *row = item(u"peoplePerson_"_s + QLatin1String(id));
        QQuickItem *avatar = itemIn(row, u"initialsAvatar"_s);
        QQuickItem *name = itemIn(row, u"personTitle"_s);
        // Both lookups start at the row, since every person row uses the same two object names.
        ASSERT_TRUE(avatar && name) << id;
        const double avatarRight = avatar->mapToScene(QPointF(avatar->width(), 0)).x();
        // Where the name's letters start: its drawn line placed by its alignment.
        const double drawnWidth = name->property("contentWidth").toDouble();
        // A right-aligned name starts where the blank part of its item ends: an item 200 wide with
        // 80 of drawn text starts its letters at 120. Otherwise they start at the item's left
        // edge.
        const double offset = name->property("effectiveHorizontalAlignment").toInt() == Qt::AlignRight ? name->width() - drawnWidth : 0;
        const double nameLeft = name->mapToScene(QPointF(offset, 0)).x();
        // The gap is 10 pixels, give or take 2. A name pushed to the far end of a wide item would
        // miss it by the width of the blank part.
        EXPECT_NEAR(nameLeft, avatarRight + 10, 2) << id << ": the name follows its avatar";
    }
}

} // namespace
} // namespace quorvel::test
