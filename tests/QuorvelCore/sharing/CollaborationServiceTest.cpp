/*
 * Drives CollaborationService against a scripted backend and checks the requests it sends, the
 * lists it keeps, the errors it raises and the lines it logs. A test scripts a reply for a method
 * and path, runs the returned task with runTask or errorOf, then reads the recorded requests and
 * the service's state. The reply and the LogCapture have to be in place before the call they
 * belong to. Recorded requests add up over a test, so a count covers the calls made since it
 * began. The final test leaves the service aside and checks how Collaborator picks a display name
 * and initials.
 */
#include "sharing/CollaborationService.h"

#include "SignedInGatewayFixture.h"
#include "support/BackendDates.h"

#include <QtCore/QUrl>
#include <QtTest/QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace quorvel::test {
namespace {

// Both ids are parsed from lower-case text, while the expected bodies, queries and log lines hold
// them in upper case. QUuid prints lower case by itself, so the comparisons pass only if the
// service converts the ids.
const QUuid taskId = QUuid::fromString(u"6f1c2d3e-0000-4000-8000-0000000000c1");
const QUuid bob = QUuid::fromString(u"22222222-0000-4000-8000-0000000000bb");
const QByteArray tasksPath = "/rest/v1/journal_tasks";

class CollaborationServiceTest : public SignedInGatewayTest
{
protected:
    CollaborationServiceTest()
        : collaboration(service)
    {
        // The 640 ms matter: the expected assigned_at is 09:15:27Z, so the fraction has to be cut
        // off. Rounding would give 09:15:28Z and fail the assignment test.
        clock.advanceTo(QDateTime(QDate(2026, 3, 4), QTime(9, 15, 27, 640), Qt::UTC));
    }

    CollaborationService collaboration;
};

TEST_F(CollaborationServiceTest, assigningStampsTheAssignmentWithUpperCaseIds)
{
    signIn();
    LogCapture log;
    backend.on("PATCH", tasksPath, ScriptedReply::oneRowChanged());

    runTask(collaboration.setTaskAssignee(taskId, bob));

    ASSERT_EQ(backend.requests().size(), 1);
    const RecordedRequest &request = backend.requests().first();
    // The query is percent-decoded before the comparison, so the expected text can be written
    // plainly. The id filter is what confines the PATCH to one task.
    EXPECT_EQ(QUrl::fromPercentEncoding(request.rawQuery), u"id=eq.6F1C2D3E-0000-4000-8000-0000000000C1&select=id");
    // Comparing the dumped text pins the key order as well as the values: assigned_to_user_id
    // comes ahead of assigned_at, which alphabetically sorted keys would not give. The
    // assigned_by_user_id value is the signed-in user, not an argument of the call.
    EXPECT_EQ(request.json().dump(), R"({"assigned_to_user_id":"22222222-0000-4000-8000-0000000000BB",)"
                                     R"("assigned_at":"2026-03-04T09:15:27Z",)"
                                     R"("assigned_by_user_id":"2B5A1C9E-0000-4000-8000-0000000000AB"})");
    EXPECT_TRUE(log.contains(u"📌 [CollaborationService] Assigning task 6F1C2D3E-0000-4000-8000-0000000000C1 to "
                             "22222222-0000-4000-8000-0000000000BB"_s));
    EXPECT_TRUE(log.contains(u"✅ [CollaborationService] Task assigned successfully"_s));
}

TEST_F(CollaborationServiceTest, unassigningWritesTheThreeColumnsAsNull)
{
    backend.on("PATCH", tasksPath, ScriptedReply::oneRowChanged());
    runTask(collaboration.setTaskAssignee(taskId, std::nullopt)); // no sign-in needed
    ASSERT_EQ(backend.requests().size(), 1);
    // The nulls have to be spelled out, since a PATCH leaves a column alone when its key is
    // absent. An empty body would keep the old assignee.
    EXPECT_EQ(backend.requests().first().json().dump(),
              R"({"assigned_to_user_id":null,"assigned_at":null,"assigned_by_user_id":null})");
}

TEST_F(CollaborationServiceTest, failuresCarryTheirSentences)
{
    // No reply is scripted yet and the request list must stay empty, so the sign-in check has to
    // come before anything is sent.
    const std::optional<CollaborationError> signedOut = errorOf<CollaborationError>(collaboration.assignTask(taskId, bob));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->kind(), CollaborationErrorKind::notAuthenticated);
    EXPECT_STREQ(signedOut->what(), "You must be logged in to perform this action.");
    EXPECT_TRUE(backend.requests().isEmpty());

    signIn();
    LogCapture log;
    backend.on("PATCH", tasksPath, ScriptedReply::json(403, {{"code", "42501"}, {"message", "permission denied"}}));
    const std::optional<CollaborationError> refused = errorOf<CollaborationError>(collaboration.assignTask(taskId, bob));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), CollaborationErrorKind::assignmentFailed);
    // Just the fixed start of the sentence is compared; the detail after the colon is left open so
    // that wording from the backend error can vary.
    EXPECT_TRUE(refused->sentence().startsWith(u"Failed to assign task: "));
    EXPECT_TRUE(log.contains(u"❌ [CollaborationService] Failed to assign task: "_s));

    // Clearing goes to the same PATCH path as assigning, yet its error kind differs: assignTask
    // reports assignmentFailed and unassignTask reports operationFailed. The kind therefore
    // follows the method called, not the endpoint.
    const std::optional<CollaborationError> clearing = errorOf<CollaborationError>(collaboration.unassignTask(taskId));
    ASSERT_TRUE(clearing);
    EXPECT_EQ(clearing->kind(), CollaborationErrorKind::operationFailed);
    EXPECT_TRUE(clearing->sentence().startsWith(u"Operation failed: "));

    // These two kinds are built directly from their factories, which checks the sentence prefixes
    // without a request. With the detail "x" the whole sentence can be compared.
    EXPECT_EQ(CollaborationError::sharingFailed(u"x"_s).sentence(), u"Failed to share entry: x");
    EXPECT_EQ(CollaborationError::invitationFailed(u"x"_s).sentence(), u"Failed to send invitation: x");
}


const QByteArray sharedEntriesPath = "/rest/v1/rpc/get_shared_entries_for_user";

// Builds one row of the shared entries reply; a braced list of string-keyed pairs becomes a JSON
// object in this library. Owner and time are fixed, so rows differ just in id, entry and
// permission. The time has six fraction digits and a numeric offset, which the date decoding must
// accept.
nlohmann::ordered_json sharedEntryRow(const char *id, const char *entryId, const char *permission)
{
    return {{"id", id},
            {"entry_id", entryId},
            {"owner_id", "33333333-0000-4000-8000-000000000033"},
            {"owner_name", "Ana"},
            {"shared_at", "2026-03-01T08:00:00.123456+00:00"},
            {"permissions", permission}};
}

TEST_F(CollaborationServiceTest, loadingSharedEntriesReplacesTheListAndAnswersLookUps)
{
    signIn();
    LogCapture log;
    const char *noteA = "aaaaaaaa-0000-4000-8000-00000000000a";
    // Both rows point at the same entry, noteA, and differ in id and permission. The list must
    // keep both, while a look-up by entry id answers with the earlier row, the one ending in 0001.
    backend.on("POST", sharedEntriesPath,
               ScriptedReply::json(200, nlohmann::ordered_json::array(
                                            {sharedEntryRow("11111111-0000-4000-8000-000000000001", noteA, "can_edit"),
                                             sharedEntryRow("11111111-0000-4000-8000-000000000002", noteA, "read_only")})));

    runTask(collaboration.loadSharedEntries());

    ASSERT_EQ(collaboration.sharedWithMe().size(), 2);
    const std::optional<SharedEntry> first = collaboration.sharedEntry(QUuid::fromString(QLatin1String(noteA)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, QUuid::fromString(u"11111111-0000-4000-8000-000000000001"));
    // taskId serves here as an id that no row carries, so the look-up must come back empty.
    EXPECT_FALSE(collaboration.sharedEntry(taskId));
    EXPECT_TRUE(log.contains(u"📥 [CollaborationService] Loading shared entries..."_s));
    EXPECT_TRUE(log.contains(u"✅ [CollaborationService] Loaded 2 shared entries"_s));
}

TEST_F(CollaborationServiceTest, sharedEntriesKeepTheirListWhenSignedOutOrWhenTheLoadFails)
{
    // Seeds the list without a request, which gives both failing loads below something they could
    // wrongly clear. The row goes through fromJson with the backend date strategy because
    // shared_at arrives as text.
    collaboration.setSharedWithMe({SharedEntry::fromJson(sharedEntryRow("11111111-0000-4000-8000-000000000001",
                                                                        "aaaaaaaa-0000-4000-8000-00000000000a", "can_edit"),
                                                         JsonOptions::withDates(BackendDates::strategy()))});
    {
        // This capture lives for the signed-out call alone. Even the "Loading" line must be
        // missing, so the service has to return before it logs.
        LogCapture log;
        runTask(collaboration.loadSharedEntries());
        EXPECT_TRUE(backend.requests().isEmpty());
        EXPECT_FALSE(log.contains(u"Loading shared entries"_s));
    }
    signIn();
    LogCapture log;
    backend.on("POST", sharedEntriesPath, ScriptedReply::json(500, {{"message", "boom"}}));
    // A failed load is reported through the log and not as an error to the caller. The seeded row
    // must survive, so the list may be replaced only once a reply has been decoded.
    runTask(collaboration.loadSharedEntries());
    EXPECT_EQ(collaboration.sharedWithMe().size(), 1);
    EXPECT_TRUE(log.contains(u"❌ [CollaborationService] Failed to load shared entries: "_s));
}

TEST_F(CollaborationServiceTest, entryCollaboratorsComeInTheBackendsOrderAndAFailureIsAnEmptyList)
{
    const QByteArray collaboratorsPath = "/rest/v1/rpc/get_entry_collaborators";
    const QUuid noteId = QUuid::fromString(u"7c1e0000-0000-4000-8000-0000000000aa");
    // The explicit ordered_json return type turns the braces into an object with its keys in the
    // written order. The email is null in each row, so decoding has to accept a collaborator
    // without one.
    auto row = [](const char *id, const char *name) {
        return nlohmann::ordered_json{{"collaborator_id", id},          {"email", nullptr}, {"full_name", name},
                                      {"shared_at", "2026-03-01T10:00:00Z"}, {"permissions", "can_edit"}};
    };
    LogCapture log;
    backend.on("POST", collaboratorsPath,
               ScriptedReply::json(200, nlohmann::ordered_json::array({row("22222222-0000-4000-8000-0000000000bb", "Bob"),
                                                                       row("33333333-0000-4000-8000-0000000000cc", "Cy")})));
    // The test never signs in, so this query must work without a session, unlike
    // loadCollaborators.
    const QList<EntryCollaborator> found = runTask(collaboration.getEntryCollaborators(noteId));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].fullName, u"Bob"_s);
    EXPECT_EQ(found[1].id, QUuid::fromString(u"33333333-0000-4000-8000-0000000000cc"));
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests().first().json().dump(), R"({"target_entry_id":"7C1E0000-0000-4000-8000-0000000000AA"})");
    EXPECT_TRUE(log.contains(u"📋 [CollaborationService] Getting collaborators for entry: 7C1E0000-0000-4000-8000-0000000000AA"_s));
    EXPECT_TRUE(log.contains(u"✅ [CollaborationService] Found 2 entry collaborators"_s));

    // Two different failures must end alike: an HTTP error, and a 200 reply holding an object
    // where an array is expected. In both cases the caller sees an empty list, the same as for an
    // entry without collaborators, and the log is what tells them apart.
    for (const ScriptedReply &reply : {ScriptedReply::json(500, {{"message", "boom"}}),
                                       ScriptedReply::json(200, {{"unexpected", true}})}) {
        backend.on("POST", collaboratorsPath, reply);
        EXPECT_TRUE(runTask(collaboration.getEntryCollaborators(noteId)).isEmpty());
    }
    EXPECT_TRUE(log.contains(u"❌ [CollaborationService] Failed to get entry collaborators: "_s));
}

TEST_F(CollaborationServiceTest, collaboratorsLoadFromTheirProcedureAndKeepTheListOnFailure)
{
    const QByteArray path = "/rest/v1/rpc/get_collaborators";
    {
        LogCapture log;
        runTask(collaboration.loadCollaborators());
        EXPECT_TRUE(backend.requests().isEmpty()) << "signed out: nothing is asked";
    }
    signIn();
    LogCapture log;
    // Of the three opening braces, the first starts the list of array elements, the second the
    // single row, and the third its first key-value pair. Dropping one changes the JSON shape. The
    // null username and avatar_url must decode as absent values.
    backend.on("POST", path,
               ScriptedReply::json(200, nlohmann::ordered_json::array(
                                            {{{"connection_id", "99999999-0000-4000-8000-000000000001"},
                                              {"collaborator_id", "22222222-0000-4000-8000-0000000000bb"},
                                              {"email", "bob@example.com"},
                                              {"full_name", "Bob Stone"},
                                              {"username", nullptr},
                                              {"avatar_url", nullptr},
                                              {"connected_at", "2026-02-01T08:00:00Z"}}})));
    // A spy records just the signals emitted after it is built, so it has to stand before the
    // load. One load must emit collaboratorsChanged exactly once.
    QSignalSpy changed(&collaboration, &CollaborationService::collaboratorsChanged);
    runTask(collaboration.loadCollaborators());
    ASSERT_EQ(collaboration.collaborators().size(), 1);
    EXPECT_EQ(collaboration.collaborators().first().collaboratorId, bob);
    // A collaborator has two ids: id comes from connection_id and names the connection, while
    // collaboratorId names the person. Mixing them up would make comparisons with user ids fail.
    EXPECT_EQ(collaboration.collaborators().first().id, QUuid::fromString(u"99999999-0000-4000-8000-000000000001"));
    EXPECT_EQ(changed.size(), 1);
    // The procedure gets no arguments, and the body is still an empty JSON object rather than an
    // empty string.
    EXPECT_EQ(backend.requests().first().json().dump(), "{}");
    EXPECT_TRUE(log.contains(u"📥 [CollaborationService] Loading collaborators..."_s));
    EXPECT_TRUE(log.contains(u"✅ [CollaborationService] Loaded 1 collaborators"_s));

    backend.on("POST", path, ScriptedReply::json(500, {{"message", "boom"}}));
    runTask(collaboration.loadCollaborators());
    // The list still holds the entry from the earlier successful load, so a failed refresh leaves
    // it as it was.
    EXPECT_EQ(collaboration.collaborators().size(), 1);
    EXPECT_TRUE(log.contains(u"❌ [CollaborationService] Failed to load collaborators: "_s));
}

TEST_F(CollaborationServiceTest, sharingInsertsOneRowAndUnsharingDeletesByNoteAndPerson)
{
    const QByteArray sharesPath = "/rest/v1/shared_entries";
    const QUuid noteId = QUuid::fromString(u"7c1e0000-0000-4000-8000-0000000000aa");

    const std::optional<CollaborationError> signedOut =
        errorOf<CollaborationError>(collaboration.shareEntry(noteId, bob, SharePermission::canEdit));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->kind(), CollaborationErrorKind::notAuthenticated);
    EXPECT_TRUE(backend.requests().isEmpty());

    signIn();
    LogCapture log;
    // The reply is an empty array, so success has to rest on the status and not on a returned row.
    backend.on("POST", sharesPath, ScriptedReply::json(201, nlohmann::ordered_json::array()));
    runTask(collaboration.shareEntry(noteId, bob, SharePermission::canEdit));
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests().first().json().dump(),
              R"({"entry_id":"7C1E0000-0000-4000-8000-0000000000AA","owner_id":"2B5A1C9E-0000-4000-8000-0000000000AB",)"
              R"("collaborator_id":"22222222-0000-4000-8000-0000000000BB","permissions":"can_edit"})");
    EXPECT_TRUE(log.contains(u"📤 [CollaborationService] Sharing entry 7C1E0000-0000-4000-8000-0000000000AA with "
                             "22222222-0000-4000-8000-0000000000BB"_s));
    EXPECT_TRUE(log.contains(u"✅ [CollaborationService] Entry shared successfully"_s));

    // An empty array counts as success here too: unsharing does not report an error when the reply
    // names no deleted row.
    backend.on("DELETE", sharesPath, ScriptedReply::json(200, nlohmann::ordered_json::array()));
    runTask(collaboration.unshareEntry(noteId, bob));
    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(backend.requests().last().method, "DELETE");
    // Both filters are needed. With entry_id alone the DELETE would match that entry's shares with
    // other people as well, and with collaborator_id alone it would match that person's shares of
    // other entries.
    EXPECT_EQ(QUrl::fromPercentEncoding(backend.requests().last().rawQuery),
              u"entry_id=eq.7C1E0000-0000-4000-8000-0000000000AA&collaborator_id=eq.22222222-0000-4000-8000-0000000000BB");
    EXPECT_TRUE(log.contains(u"🗑️ [CollaborationService] Unsharing entry 7C1E0000-0000-4000-8000-0000000000AA from "
                             "22222222-0000-4000-8000-0000000000BB"_s));
    EXPECT_TRUE(log.contains(u"✅ [CollaborationService] Entry unshared"_s));

    // A duplicate key conflict is not taken to mean "already shared"; it surfaces as sharingFailed
    // like other refusals.
    backend.on("POST", sharesPath, ScriptedReply::json(409, {{"code", "23505"}, {"message", "duplicate key"}}));
    const std::optional<CollaborationError> refused =
        errorOf<CollaborationError>(collaboration.shareEntry(noteId, bob, SharePermission::readOnly));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), CollaborationErrorKind::sharingFailed);
    EXPECT_TRUE(refused->sentence().startsWith(u"Failed to share entry: "));
    EXPECT_TRUE(log.contains(u"❌ [CollaborationService] Failed to share entry: "_s));

    // Unsharing has no error kind of its own: the caller gets operationFailed, and the log line is
    // what names the failed action.
    backend.on("DELETE", sharesPath, ScriptedReply::json(403, {{"code", "42501"}, {"message", "permission denied"}}));
    const std::optional<CollaborationError> kept = errorOf<CollaborationError>(collaboration.unshareEntry(noteId, bob));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->kind(), CollaborationErrorKind::operationFailed);
    EXPECT_TRUE(kept->sentence().startsWith(u"Operation failed: "));
    EXPECT_TRUE(log.contains(u"❌ [CollaborationService] Failed to unshare entry: "_s));
}

TEST(CollaboratorNames, fallBackFromTheFullNameToTheUsernameAndTheEmail)
{
    const std::optional<QString> none;
    const struct
    {
        // Display names fall back from full name to "@" plus username, then to email, then to
        // "Unknown". An empty full name or username is skipped like a missing one, but an empty
        // email is returned as it is, so that row expects "" and not "Unknown". Initials take the
        // first letters of the first two words ("ada byron king" gives AB), or the first two
        // letters of a single word ("Plato" gives PL); the "@" is not counted, so grace gives GR.
        std::optional<QString> fullName, username, email;
        QString displayName, initials;
    } cases[] = {
        {u"Ada Lovelace"_s, u"ada"_s, u"ada@x.org"_s, u"Ada Lovelace"_s, u"AL"_s},
        {u"ada byron king"_s, none, none, u"ada byron king"_s, u"AB"_s},
        {u"Plato"_s, none, none, u"Plato"_s, u"PL"_s},
        {u""_s, u"grace"_s, u"g@x.org"_s, u"@grace"_s, u"GR"_s},
        {none, u""_s, u"zed@x.org"_s, u"zed@x.org"_s, u"ZE"_s},
        {none, none, u""_s, u""_s, u""_s},
        {none, none, none, u"Unknown"_s, u"??"_s},
    };
    for (const auto &c : cases) {
        Collaborator person;
        person.fullName = c.fullName;
        person.username = c.username;
        person.email = c.email;
        EXPECT_EQ(person.displayName(), c.displayName) << c.displayName.toStdString();
        EXPECT_EQ(person.initials(), c.initials) << c.displayName.toStdString();
    }
}

} // namespace
} // namespace quorvel::test
