/*
 * Drives the two sharing sheets, first through their state objects and then inside a real QML
 * window. The public link tests replace the services with scripted calls and a manual clock, so
 * each answer, failure and timeout comes when the test asks for it. The collaborator tests go
 * through the real collaboration service to a scripted backend, which lets them check the requests
 * as well as the rows. Both groups hold an answer back to look at the state in between, then
 * release it and let the event loop run. Replies and failures have to be scripted before the
 * action that uses them.
 */
#include "ChatDetailPageFixture.h"
#include "NoteViewHost.h"
#include "ShareLinkSheetState.h"
#include "ShareWithCollaboratorSheetState.h"

#include "SignedInGatewayFixture.h"
#include "TaskRunner.h"

#include "sharing/CollaborationService.h"
#include "EventWait.h"

#include <QtCore/QUrl>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QUuid noteId = QUuid::fromString(u"7C1E0000-0000-4000-8000-0000000000AA"_s);

// Loads `component` with `sheetState` set to the given state and shown at once.
QQuickWindow *showSheet(QmlHarness &harness, QTemporaryDir &folder, const char *component, QObject *state)
{
    // The sheet is declared with shown already true, which starts its first read, so the render
    // tests never call begin(). Whatever that read should meet has to be scripted before this
    // function is called.
    const QByteArray qml = "import QtQuick\nimport QtQuick.Controls\nimport TuvoCortivane\nimport TuvoCortivane.Notes\n"
                           "ApplicationWindow {\n width: 600\n height: 560\n visible: true\n"
                           " required property QtObject model\n " +
                           QByteArray(component) + " { sheetState: model; shown: true }\n}\n";
    // The model is a required property, so it must be handed to the engine before the page loads
    // or the window could not be created.
    harness.engine().setInitialProperties({{u"model"_s, QVariant::fromValue(state)}});
    return loadNoteViewHost(harness, folder, qml);
}

bool settleWindow()
{
    // Several turns are needed because one finished call can queue further work, such as a resumed
    // coroutine followed by binding updates.
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::processEvents();
    return true;
}

// ---- Public link sheet ----

class ShareLinkSheetTest : public ::testing::Test
{
protected:
    std::unique_ptr<ShareLinkSheetState> makeSheet()
    {
        // The service functions share ownership of the script, but they reach the other members
        // through the fixture. Those members are read when a service is called, so a test can
        // change current or created after the sheet is made.
        const std::shared_ptr<PageScript> s = script;
        ShareLinkSheetState::Services services;
        services.currentShare = [this, s](QUuid) { return scriptedCall(s, u"currentShare"_s, current); };
        services.createShare = [this, s](QUuid) { return scriptedCall(s, u"createShare"_s, created); };
        services.revokeShare = [s](QUuid) { return scriptedVoid(s, u"revokeShare"_s); };
        services.copyText = [this](const QString &text) { copied.append(text); };
        services.openLink = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        // The sheet gets a pointer to the clock. Sheets are locals of the test bodies, so they are
        // gone before the fixture's members are destroyed.
        services.clock = &clock;
        services.locale = u"en_US"_s;
        auto sheet = std::make_unique<ShareLinkSheetState>(services);
        sheet->setEntryId(noteId);
        return sheet;
    }

    // Moving the clock alone is not enough. The event loop has to turn afterwards so that whatever
    // was waiting for that time can run.
    void advance(Clock::Duration by)
    {
        clock.advance(by);
        settleWindow();
    }

    ManualClock clock;
    std::shared_ptr<PageScript> script = std::make_shared<PageScript>();
    // Empty means that the note has no public link yet.
    std::optional<PublicShareService::ShareLinkInfo> current;
    // Noon UTC is still 5 January at offsets from -12:00 to just under +12:00, so the expected
    // expiry text does not hang on the machine's time zone there.
    PublicShareService::ShareLinkInfo created{QUrl(u"https://read.example.org/share/tok3n"_s),
                                              QDateTime(QDate(2027, 1, 5), QTime(12, 0), Qt::UTC)};
    QStringList copied;
    QList<QUrl> opened;
};

TEST_F(ShareLinkSheetTest, aFailedLoadLeavesSharingOffAndCreatingShowsTheLinkFromItsResult)
{
    std::unique_ptr<ShareLinkSheetState> sheet = makeSheet();
    EXPECT_EQ(sheet->phase(), ShareLinkSheetState::Phase::loading);
    // A scripted failure is used up by one call, which is why the later begin() in this test
    // succeeds without any reset.
    script->fail(u"currentShare"_s, std::make_exception_ptr(ShareError::notAuthenticated()));
    sheet->begin();
    settleWindow();
    EXPECT_EQ(sheet->phase(), ShareLinkSheetState::Phase::sharingOff);
    EXPECT_EQ(sheet->error(), u"Please sign in to share this entry."_s);

    // The held call keeps the sheet in its creating phase, so the second create() below is made
    // while the first is still running and must be ignored.
    Gate creating = script->hold(u"createShare"_s);
    sheet->create();
    EXPECT_EQ(sheet->phase(), ShareLinkSheetState::Phase::creating);
    EXPECT_EQ(sheet->error(), std::nullopt) << "a new request clears the failure line";
    sheet->create();
    creating.release();
    settleWindow();
    EXPECT_EQ(script->callsOf(u"createShare"_s).size(), 1) << "no second create while one runs";
    EXPECT_EQ(sheet->phase(), ShareLinkSheetState::Phase::linkActive);
    // The link is taken from the answer to the create call. current is still empty at this point,
    // so a reread would have found no link.
    EXPECT_EQ(sheet->linkText(), u"https://read.example.org/share/tok3n"_s);
    EXPECT_EQ(sheet->expiryText(), u"Stops working on Jan 5, 2027"_s);
    EXPECT_EQ(script->callsOf(u"currentShare"_s).size(), 1) << "no reread after a create";

    // A link without an expiry has no expiry line.
    current = PublicShareService::ShareLinkInfo{created.url, std::nullopt};
    sheet->begin();
    settleWindow();
    EXPECT_EQ(sheet->phase(), ShareLinkSheetState::Phase::linkActive);
    EXPECT_EQ(sheet->expiryText(), std::nullopt);
}

TEST_F(ShareLinkSheetTest, copiedHoldsForOneAndAHalfSecondsAndAFailedStopKeepsTheLink)
{
    current = created;
    std::unique_ptr<ShareLinkSheetState> sheet = makeSheet();
    sheet->begin();
    settleWindow();
    ASSERT_EQ(sheet->phase(), ShareLinkSheetState::Phase::linkActive);

    sheet->copy();
    EXPECT_EQ(copied, QStringList{u"https://read.example.org/share/tok3n"_s});
    EXPECT_TRUE(sheet->didCopy());
    sheet->copy();
    EXPECT_EQ(copied.size(), 1) << "\"Copied\" ignores clicks";
    // The copy was made at time 0. At 1499 ms the mark still stands, and the next millisecond
    // completes the 1500 and clears it.
    advance(std::chrono::milliseconds(1499));
    EXPECT_TRUE(sheet->didCopy());
    advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(sheet->didCopy());

    EXPECT_TRUE(sheet->openInBrowser());
    EXPECT_EQ(opened, QList<QUrl>{created.url});

    // A failed stop must bring the sheet back to the active link with its expiry line intact,
    // because the link still works.
    script->fail(u"revokeShare"_s, std::make_exception_ptr(ShareError::failed(u"The network connection was lost."_s)));
    // Copied again so that the mark is set when the second stop succeeds. The clock does not move
    // after this, so only the stop can have cleared it.
    sheet->copy();
    sheet->stop();
    settleWindow();
    EXPECT_EQ(sheet->phase(), ShareLinkSheetState::Phase::linkActive);
    EXPECT_EQ(sheet->error(), u"The network connection was lost."_s);
    EXPECT_EQ(sheet->expiryText(), u"Stops working on Jan 5, 2027"_s);

    Gate stopping = script->hold(u"revokeShare"_s);
    sheet->stop();
    EXPECT_EQ(sheet->phase(), ShareLinkSheetState::Phase::stopping);
    stopping.release();
    settleWindow();
    EXPECT_EQ(sheet->phase(), ShareLinkSheetState::Phase::sharingOff);
    EXPECT_FALSE(sheet->didCopy()) << "\"Copy\" is reset for a later link";
    EXPECT_EQ(sheet->error(), std::nullopt);
}

TEST_F(ShareLinkSheetTest, onlyWebLinksReachTheBrowserAndLateAnswersOfAClosedSheetAreDropped)
{
    // The create call will answer with a file address. The sheet accepts it as its link, but
    // opening it is refused before the openLink service is reached.
    created.url = QUrl(u"file:///etc/passwd"_s);
    std::unique_ptr<ShareLinkSheetState> sheet = makeSheet();
    sheet->begin();
    settleWindow();
    // current is empty, so the read above ends with sharing off, and a link can be created from
    // there.
    sheet->create();
    settleWindow();
    EXPECT_FALSE(sheet->openInBrowser());
    EXPECT_TRUE(opened.isEmpty());

    Gate reading = script->hold(u"currentShare"_s);
    current = PublicShareService::ShareLinkInfo{QUrl(u"https://read.example.org/share/old"_s), std::nullopt};
    // The sheet is opened and closed while the read is held. The answer then carries a valid link,
    // yet the state stays at loading with no link, and the one created earlier is gone too.
    sheet->begin();
    sheet->end();
    reading.release();
    settleWindow();
    EXPECT_TRUE(sheet->isLoading()) << "the closed presentation takes nothing";
    EXPECT_EQ(sheet->link(), std::nullopt);
}

TEST_F(ShareLinkSheetTest, rendersEachState)
{
    // Made before the window, so it outlives the window's bindings.
    std::unique_ptr<ShareLinkSheetState> sheet = makeSheet();
    QmlHarness harness;
    QTemporaryDir folder;
    // The read is held before the window exists, since showing the sheet starts it at once.
    // Otherwise the loading state could be over before the picture is taken.
    Gate loading = script->hold(u"currentShare"_s);
    QQuickWindow *window = showSheet(harness, folder, "ShareLinkSheet", sheet.get());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return findVisualItem(window, u"shareLinkDone"_s) != nullptr; }, 10000));
    EXPECT_EQ(sheet->phase(), ShareLinkSheetState::Phase::loading);
    // The picture checks only ask that something was drawn and saved. What the labels say is
    // checked through their text properties.
    EXPECT_FALSE(harness.saveGrab(u"share-link-loading"_s).isEmpty());

    script->fail(u"currentShare"_s, std::make_exception_ptr(ShareError::notAuthenticated()));
    loading.release();
    settleWindow();
    EXPECT_EQ(sheet->phase(), ShareLinkSheetState::Phase::sharingOff);
    EXPECT_FALSE(harness.saveGrab(u"share-link-off-failed"_s).isEmpty());

    // A link of more than 150 characters in a window 600 wide makes the sheet deal with text that
    // cannot fit on one line.
    created.url = QUrl(u"https://read.example.org/share/"_s + QString(u'x').repeated(120) + u"-end"_s);
    Gate creating = script->hold(u"createShare"_s);
    sheet->create();
    settleWindow();
    EXPECT_FALSE(harness.saveGrab(u"share-link-creating"_s).isEmpty());
    creating.release();
    settleWindow();
    sheet->copy();
    settleWindow();
    EXPECT_EQ(findVisualItem(window, u"copyLink"_s)->property("text").toString(), u"Copied"_s);
    EXPECT_EQ(findVisualItem(window, u"shareLinkExpiry"_s)->property("text").toString(), u"Stops working on Jan 5, 2027"_s);
    EXPECT_FALSE(harness.saveGrab(u"share-link-active-copied"_s).isEmpty());
    // Advances by the sheet's own constant, so the label must have changed back after exactly the
    // full period.
    advance(ShareLinkSheetState::copiedFor);
    EXPECT_EQ(findVisualItem(window, u"copyLink"_s)->property("text").toString(), u"Copy"_s);

    Gate stopping = script->hold(u"revokeShare"_s);
    sheet->stop();
    settleWindow();
    // While the stop is held its button is disabled, so a second click cannot send another revoke.
    EXPECT_FALSE(findVisualItem(window, u"stopSharing"_s)->isEnabled());
    EXPECT_FALSE(harness.saveGrab(u"share-link-stopping"_s).isEmpty());
    stopping.release();
    settleWindow();

    // Return closes the sheet through "Done".
    QObject *dialog = harness.find(u"shareLinkSheet"_s);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }, 10000));
}

// ---- Sharing with connected people ----

const QByteArray collaboratorsPath = "/rest/v1/rpc/get_collaborators";
const QByteArray entryCollaboratorsPath = "/rest/v1/rpc/get_entry_collaborators";
const QByteArray sharesPath = "/rest/v1/shared_entries";
// The ids are written in lower case here, while the request checks below expect them in upper
// case.
const char *bobId = "22222222-0000-4000-8000-0000000000bb";
const char *cyId = "33333333-0000-4000-8000-0000000000cc";

// Builds one row of the reply that lists connected people. Each inner pair starts with a string,
// so nlohmann turns the braces into a JSON object. The name and e-mail are JSON values, so a
// caller can pass null as well as text.
nlohmann::ordered_json connection(const char *connectionId, const char *userId, nlohmann::ordered_json fullName,
                                  nlohmann::ordered_json email)
{
    return {{"connection_id", connectionId}, {"collaborator_id", userId}, {"email", email},
            {"full_name", fullName},         {"username", nullptr},      {"avatar_url", nullptr},
            {"connected_at", "2026-02-01T08:00:00Z"}};
}

// Builds one row of the reply that lists who can open the note. The permission is the stored word,
// such as "can_edit", which the sheet shows as "Can Edit".
nlohmann::ordered_json access(const char *userId, const char *fullName, const char *permission)
{
    return {{"collaborator_id", userId}, {"email", nullptr}, {"full_name", fullName},
            {"shared_at", "2026-03-01T10:00:00Z"}, {"permissions", permission}};
}

class ShareWithCollaboratorSheetTest : public SignedInGatewayTest
{
protected:
    // The account is signed in before a test can call begin(), as the sheet's requests and the
    // owner id in them depend on it.
    ShareWithCollaboratorSheetTest()
    {
        signIn();
        sheet.setEntryId(noteId);
    }

    // Serving a path again replaces its earlier reply, so a test can change the answer between two
    // actions. With hold set, the request is recorded but stays unanswered until
    // releaseHeldReplies(). Cy has an empty e-mail, which leaves the detail part of the row blank.
    void serveConnections(bool hold = false)
    {
        ScriptedReply people = ScriptedReply::json(
            200, nlohmann::ordered_json::array({connection("99999999-0000-4000-8000-000000000001", bobId, "Bob Stone",
                                                           "bob@example.com"),
                                                connection("99999999-0000-4000-8000-000000000002", cyId, "Cy", "")}));
        people.hold = hold;
        backend.on("POST", collaboratorsPath, people);
    }
    void serveAccess(nlohmann::ordered_json rows, bool hold = false)
    {
        ScriptedReply reply = ScriptedReply::json(200, rows);
        reply.hold = hold;
        backend.on("POST", entryCollaboratorsPath, reply);
    }
    // begin() turns loading on before it returns, so waiting straight after it cannot end too
    // early. The same goes for waitIdle(), because share() marks its row busy at once. Both return
    // false when ten seconds pass.
    bool waitLoaded() { return test::waitUntil([&] { return !sheet.isLoading(); }, 10000); }
    bool waitIdle() { return test::waitUntil([&] { return sheet.busyIds().isEmpty(); }, 10000); }

    static QStringList names(const QVariantList &rows)
    {
        QStringList out;
        for (const QVariant &row : rows) {
            const QVariantMap map = row.toMap();
            out.append(map.value(u"name"_s).toString() + u" / "_s + map.value(u"detail"_s).toString() +
                       (map.value(u"busy"_s).toBool() ? u" (busy)"_s : QString()));
        }
        return out;
    }

    // The sheet keeps a pointer to this service, so the service must be declared first. It is then
    // built before the sheet and destroyed after it.
    CollaborationService collaboration{service};
    ShareWithCollaboratorSheetState sheet{&collaboration};
};

TEST_F(ShareWithCollaboratorSheetTest, bothListsAreReadSideBySideAndThePeopleWithAccessLeaveYourPeople)
{
    serveConnections(true);
    serveAccess(nlohmann::ordered_json::array({access(cyId, "Cy", "can_edit")}), true);
    sheet.begin();
    EXPECT_TRUE(sheet.isLoading());
    EXPECT_EQ(sheet.permission(), SharePermission::readOnly);
    // Neither read can finish while both are held, so two held replies prove that they overlap.
    // Reads made one after the other would stay at one and time out.
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 2; }, 10000))
        << "the second read starts before the first is answered";
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitLoaded());

    const RecordedRequest forNote = backend.requestsTo("POST", entryCollaboratorsPath).first();
    // Ids go out in upper case, although QUuid's own text form is lower case, so the exact body
    // also guards that conversion.
    EXPECT_EQ(forNote.json().dump(), R"({"target_entry_id":"7C1E0000-0000-4000-8000-0000000000AA"})");
    EXPECT_EQ(backend.requestsTo("POST", collaboratorsPath).size(), 1);
    EXPECT_EQ(names(sheet.peopleRows()), QStringList{u"Bob Stone / bob@example.com"_s});
    EXPECT_EQ(names(sheet.sharedWithRows()), QStringList{u"Cy / Can Edit"_s});
    // A name of one word gives its first two letters in capitals.
    EXPECT_EQ(sheet.sharedWithRows().first().toMap().value(u"initials"_s), u"CY"_s);

    // A failed read of the note's people offers everyone; a connection without an e-mail shows only its name.
    serveConnections();
    backend.on("POST", entryCollaboratorsPath, ScriptedReply::json(500, {{"message", "boom"}}));
    sheet.begin();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(names(sheet.peopleRows()), (QStringList{u"Bob Stone / bob@example.com"_s, u"Cy / "_s}));
    EXPECT_TRUE(sheet.sharedWithRows().isEmpty());
}

TEST_F(ShareWithCollaboratorSheetTest, onlyTheActingRowIsBusyAndFailuresKeepTheLists)
{
    serveConnections();
    serveAccess(nlohmann::ordered_json::array({access(cyId, "Cy", "can_edit")}));
    sheet.begin();
    ASSERT_TRUE(waitLoaded());

    ScriptedReply inserted = ScriptedReply::json(201, nlohmann::ordered_json::array());
    // Held so that the busy mark can be seen before the insert is answered. Cy's row must stay
    // free of it.
    inserted.hold = true;
    backend.on("POST", sharesPath, inserted);
    // Index 1 is sent as "can_comment", as the request body below shows.
    sheet.setPermissionIndex(1);
    sheet.share(QString::fromLatin1(bobId));
    EXPECT_EQ(names(sheet.peopleRows()), QStringList{u"Bob Stone / bob@example.com (busy)"_s});
    EXPECT_EQ(names(sheet.sharedWithRows()), QStringList{u"Cy / Can Edit"_s});
    // The sheet rereads who has access once the insert succeeds, so the new list must be in place
    // before the held reply is released. Put there later, that reread could still get the old list
    // and leave Bob among the people to choose.
    serveAccess(nlohmann::ordered_json::array({access(cyId, "Cy", "can_edit"), access(bobId, "Bob Stone", "can_comment")}));
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 1; }, 10000));
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(backend.requestsTo("POST", sharesPath).first().json().dump(),
              R"({"entry_id":"7C1E0000-0000-4000-8000-0000000000AA","owner_id":"2B5A1C9E-0000-4000-8000-0000000000AB",)"
              R"("collaborator_id":"22222222-0000-4000-8000-0000000000BB","permissions":"can_comment"})");
    EXPECT_TRUE(sheet.peopleRows().isEmpty());
    EXPECT_EQ(names(sheet.sharedWithRows()), (QStringList{u"Cy / Can Edit"_s, u"Bob Stone / Can Comment"_s}));

    // The refused removal must leave both rows standing, with the failure shown as text. Its
    // opening words differ from those of a failed share further down.
    backend.on("DELETE", sharesPath, ScriptedReply::json(403, {{"code", "42501"}, {"message", "permission denied"}}));
    sheet.remove(QString::fromLatin1(cyId));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(sheet.errorText().startsWith(u"Operation failed: "_s)) << sheet.errorText().toStdString();
    EXPECT_EQ(sheet.sharedWithRows().size(), 2) << "no fresh read after a failure";
    const RecordedRequest removal = backend.requestsTo("DELETE", sharesPath).first();
    // The query is decoded first because the raw form may be percent-encoded. Both filters matter:
    // with the entry alone, the delete would match everyone's share of the note.
    EXPECT_EQ(QUrl::fromPercentEncoding(removal.rawQuery),
              u"entry_id=eq.7C1E0000-0000-4000-8000-0000000000AA&collaborator_id=eq.33333333-0000-4000-8000-0000000000CC");

    // Remove Bob, then share him again and fail.
    backend.on("DELETE", sharesPath, ScriptedReply::json(200, nlohmann::ordered_json::array()));
    // This list without Bob is what the reread after the removal returns, and it puts him back
    // among the people to choose.
    serveAccess(nlohmann::ordered_json::array({access(cyId, "Cy", "can_edit")}));
    sheet.remove(QString::fromLatin1(bobId));
    EXPECT_EQ(sheet.error(), std::nullopt) << "a new action clears the failure line";
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(names(sheet.peopleRows()), QStringList{u"Bob Stone / bob@example.com"_s});
    // 23505 is the PostgreSQL code for a broken unique constraint. Bob must stay on offer and lose
    // his busy mark, so the share can be tried again.
    backend.on("POST", sharesPath, ScriptedReply::json(409, {{"code", "23505"}, {"message", "duplicate key"}}));
    sheet.share(QString::fromLatin1(bobId));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(sheet.errorText().startsWith(u"Failed to share entry: "_s)) << sheet.errorText().toStdString();
    EXPECT_EQ(names(sheet.peopleRows()), QStringList{u"Bob Stone / bob@example.com"_s});
}

TEST_F(ShareWithCollaboratorSheetTest, rendersLoadingPeopleFailureAndNoConnections)
{
    // The harness is a local and the sheet a fixture member, so the window's bindings are gone
    // before the state they read.
    QmlHarness harness;
    QTemporaryDir folder;
    serveConnections(true);
    serveAccess(nlohmann::ordered_json::array({access(cyId, "Cy", "full_access")}), true);
    QQuickWindow *window = showSheet(harness, folder, "ShareWithCollaboratorSheet", &sheet);
    ASSERT_NE(window, nullptr);
    // Both reads must have reached the backend before the release below, since a reply can only be
    // released once it is held.
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldReplyCount() == 2; }, 10000));
    settleWindow();
    EXPECT_FALSE(harness.saveGrab(u"share-people-loading"_s).isEmpty());
    backend.releaseHeldReplies();
    ASSERT_TRUE(waitLoaded());
    settleWindow();
    EXPECT_FALSE(harness.saveGrab(u"share-people-loaded"_s).isEmpty());

    backend.on("POST", sharesPath, ScriptedReply::json(409, {{"code", "23505"}, {"message", "duplicate key"}}));
    sheet.share(QString::fromLatin1(bobId));
    ASSERT_TRUE(waitIdle());
    settleWindow();
    EXPECT_TRUE(findVisualItem(window, u"shareCollaboratorError"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"share-people-failed"_s).isEmpty());

    // Empties the service's list directly, without a new read, so the sheet has to follow the
    // service to draw its state for no connections.
    collaboration.setCollaborators({});
    settleWindow();
    EXPECT_FALSE(harness.saveGrab(u"share-people-none"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
