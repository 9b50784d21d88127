/*
 * Runs the entry-reference and project gateways against a scripted backend and checks both
 * directions of the exchange: the request each call sends and the values it makes from the reply.
 * Tests script a reply for a method and path, run the gateway's task to its end, then look at the
 * recorded requests. The fixture starts signed out, so the calls that need a user sign in first,
 * and others are run signed out to see what they do then.
 */
#include "PlanningGatewayFixture.h"

#include "notes/EntryReferenceGateway.h"
#include "planning/ProjectGateway.h"

namespace quorvel::test {
namespace {

using Row = nlohmann::ordered_json;

// QUuid parses either letter case to the same value, so the upper-case spelling here leaves no
// trace in the ids that the requests carry.
const QUuid noteA = QUuid(QStringLiteral("AAAAAAAA-0000-4000-8000-00000000000A"));
const QUuid noteB = QUuid(QStringLiteral("BBBBBBBB-0000-4000-8000-00000000000B"));

// Takes the creation time as plain text so that a test can also pass one that cannot be parsed.
Row linkRow(const char *id, const char *source, const char *target, const char *createdAt)
{
    return {{"id", id}, {"user_id", "2b5a1c9e-0000-4000-8000-0000000000cd"}, {"source_entry_id", source},
            {"target_entry_id", target}, {"created_at", createdAt}};
}

class EntryReferenceGatewayTest : public PlanningGatewayTest
{
protected:
    // Built from the base fixture's members, which exist before this one is constructed.
    EntryReferenceGateway gateway{service, &uuids};
};

TEST_F(EntryReferenceGatewayTest, AddSendsLowerCaseIdsAndReadsTheSingleRowBack)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // A fresh source yields the same first id as the fixture's own, so this predicts the id of the
    // new link. It holds as long as nothing else draws an id from the fixture before the call.
    const QString newId = lowerText(SequentialUuidSource().next());
    backend.on("POST", "/rest/v1/entry_references",
               ScriptedReply::json(201, linkRow(newId.toStdString().c_str(), "aaaaaaaa-0000-4000-8000-00000000000a",
                                                "bbbbbbbb-0000-4000-8000-00000000000b", "2026-03-05T14:07:09.250+00:00")));

    const EntryReference link = runTask(gateway.addEntryReference(noteA, noteB));

    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(query(request), u"select=*");
    EXPECT_TRUE(request.header("Prefer").contains("return=representation"));
    // Asks PostgREST for a single object instead of an array, which is why the scripted reply is a
    // bare row.
    EXPECT_EQ(request.header("Accept"), "application/vnd.pgrst.object+json");
    // No creation time is sent; the one checked below comes from the reply, with its .250 fraction
    // kept as 250 milliseconds.
    EXPECT_EQ(request.json(), (Row{{"id", newId.toStdString()}, {"user_id", lowerUser.toStdString()},
                                   {"source_entry_id", "aaaaaaaa-0000-4000-8000-00000000000a"},
                                   {"target_entry_id", "bbbbbbbb-0000-4000-8000-00000000000b"}}));
    EXPECT_EQ(lowerText(link.id), newId);
    EXPECT_EQ(link.createdAt, QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 250), Qt::UTC));
}

TEST_F(EntryReferenceGatewayTest, AddWhileSignedOutSendsNothing)
{
    // The row needs a user id, so the call fails before anything reaches the backend.
    const auto error = errorOf<SupabaseError>(gateway.addEntryReference(noteA, noteB));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SupabaseErrorKind::notAuthenticated);
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(EntryReferenceGatewayTest, DuplicatePairKeepsTheBackendCode)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // 23505 is PostgreSQL's unique violation. The code must come through as it stands so that
    // callers can recognise a duplicate link.
    backend.on("POST", "/rest/v1/entry_references",
               ScriptedReply::json(409, Row{{"code", "23505"}, {"message", "entry_references_unique_pair"}}));
    const auto error = errorOf<BackendError>(gateway.addEntryReference(noteA, noteB));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), u"23505");
}

TEST_F(EntryReferenceGatewayTest, ListingReadsBothDirectionsOutgoingFirstAndEachLinkOnce)
{
    const char *a = "aaaaaaaa-0000-4000-8000-00000000000a";
    // Both listing requests use the same path, so the reply is chosen by the column named in the
    // query. Link 3 points from the note to itself and therefore appears in both replies.
    backend.on("GET", "/rest/v1/entry_references", [&](const RecordedRequest &request) {
        if (request.rawQuery.contains("source_entry_id"))
            return ScriptedReply::json(200, Row::array({linkRow("00000000-0000-4000-8000-000000000001", a, "bbbbbbbb-0000-4000-8000-00000000000b", "2026-03-05T14:07:09Z"),
                                                        linkRow("00000000-0000-4000-8000-000000000003", a, a, "bad date")}));
        return ScriptedReply::json(200, Row::array({linkRow("00000000-0000-4000-8000-000000000002", "cccccccc-0000-4000-8000-00000000000c", a, "2026-03-05T14:07:09Z"),
                                                    linkRow("00000000-0000-4000-8000-000000000003", a, a, "bad date")}));
    });

    const QList<EntryReference> links = runTask(gateway.fetchEntryReferences(noteA));

    ASSERT_EQ(backend.requests().size(), 2);
    EXPECT_EQ(query(backend.requests()[0]), u"select=*&source_entry_id=eq.aaaaaaaa-0000-4000-8000-00000000000a");
    EXPECT_EQ(query(backend.requests()[1]), u"select=*&target_entry_id=eq.aaaaaaaa-0000-4000-8000-00000000000a");
    // Four rows come back but three links remain: 1 and 3 from the outgoing reply, then 2 from the
    // incoming one, with the second copy of 3 dropped.
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0].id.toString(QUuid::WithoutBraces).right(1), u"1");
    EXPECT_EQ(links[1].id.toString(QUuid::WithoutBraces).right(1), u"3");
    EXPECT_EQ(links[1].createdAt, clock.now()); // an unreadable time reads as now
    EXPECT_EQ(links[2].id.toString(QUuid::WithoutBraces).right(1), u"2");
}

TEST_F(EntryReferenceGatewayTest, DeleteFiltersByLowerCaseId)
{
    // Runs without signing in, unlike adding a link, which needs the user's id for the row.
    backend.on("DELETE", "/rest/v1/entry_references", ScriptedReply{204, {}});
    runTask(gateway.deleteEntryReference(noteB));
    EXPECT_EQ(query(onlyRequest()), u"id=eq.bbbbbbbb-0000-4000-8000-00000000000b");
}

// ---- projects ----

Row projectRow(const char *id, const char *createdAt)
{
    // Null keywords, a text value for the hidden flag and the missing color and emoji make the
    // reader fall back to its defaults.
    return {{"id", id}, {"user_id", "2b5a1c9e-0000-4000-8000-0000000000cd"}, {"name", "Launch"},
            {"keywords", nullptr}, {"is_hidden", "yes"}, {"created_at", createdAt}, {"updated_at", "2026-02-01T08:00:00Z"}};
}

TEST_F(PlanningGatewayTest, ProjectReadsFilterOrderAndConvertRows)
{
    ProjectGateway projects(service);
    // Signed out, project reads return an empty list, whereas adding a link reports an error.
    EXPECT_TRUE(runTask(projects.fetchProjects()).isEmpty());
    EXPECT_TRUE(runTask(projects.fetchAllProjects()).isEmpty());
    EXPECT_TRUE(backend.requests().isEmpty()); // signed out: no request

    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/projects",
               ScriptedReply::json(200, Row::array({projectRow("dddddddd-0000-4000-8000-00000000000d", "2026-01-10T10:20:30.123456+00:00")})));
    const QList<Project> mine = runTask(projects.fetchProjects());
    // The results of these two calls are not used; they are run for the queries they send.
    runTask(projects.fetchAllProjects());
    runTask(projects.fetchProject(QUuid(QStringLiteral("DDDDDDDD-0000-4000-8000-00000000000D"))));

    ASSERT_EQ(backend.requests().size(), 3);
    // The user id is sent in upper case here, while the project id further down goes out in lower
    // case. The id after updated_at in the order settles ties between projects changed at the same
    // moment.
    EXPECT_EQ(query(backend.requests()[0]), QStringLiteral("select=*&user_id=eq.") + upperUser + QStringLiteral("&order=updated_at.desc,id.asc&offset=0&limit=1000"));
    EXPECT_EQ(query(backend.requests()[1]), u"select=*&order=updated_at.desc,id.asc&offset=0&limit=1000");
    EXPECT_EQ(query(backend.requests()[2]), u"select=*&id=eq.dddddddd-0000-4000-8000-00000000000d&limit=1");
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].userId, upperUser);
    EXPECT_EQ(mine[0].keywords, QStringList{});
    EXPECT_EQ(mine[0].color, u"#FF69B4");
    EXPECT_EQ(mine[0].emoji, u"📁");
    // The text "yes" is not a boolean, so the project reads as visible.
    EXPECT_FALSE(mine[0].isHidden);
    // The backend's microsecond timestamps keep their time instead of becoming "now".
    EXPECT_EQ(mine[0].createdAt, QDateTime(QDate(2026, 1, 10), QTime(10, 20, 30, 123), Qt::UTC));
}

} // namespace
} // namespace quorvel::test
