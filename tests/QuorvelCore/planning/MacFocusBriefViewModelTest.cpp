/*
 * Drives MacFocusBriefViewModel against a scripted backend and a manual clock. A test scripts
 * replies for the REST routes, runs one of the model's tasks to its end, then checks what the
 * model publishes or which requests were recorded. Replies must be scripted before the task that
 * needs them runs, and a later reply for a route is expected to take the place of the earlier one.
 * The request log is cleared where the reads made by load() would blur what the next action sends.
 */
#include "PlanningGatewayFixture.h"

#include "planning/MacFocusBriefViewModel.h"

#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace focus_brief_vm {

using Json = nlohmann::ordered_json;

const char *const briefId = "5e55a0b1-0000-4000-8000-0000000000a7";

// Builds one row of the brief table. The ranks are stored out of order as 3, 1, 2, 2, with P-2a
// ahead of P-2b, so sorting by rank and keeping ties in their given order can both be seen. The
// caller can pass ids that are already dismissed.
Json briefRow(const char *date, const Json &dismissed = Json::array())
{
    return Json{{"id", briefId},
                {"kind", "daily"},
                {"brief_date", date},
                {"content", Json::parse(R"({"top_priorities":[
                    {"id":"P-3","title":"Call the bank","rank":3},
                    {"id":"P-1","title":"Send the invoice","rank":1},
                    {"id":"P-2a","title":"Plan the week","rank":2},
                    {"id":"P-2b","title":"Book the train","rank":2}]})")},
                {"state", Json{{"dismissed_priority_ids", dismissed}, {"order", Json::array()}}}};
}

QStringList idsOf(const QList<FocusPriority> &priorities)
{
    QStringList ids;
    for (const FocusPriority &priority : priorities)
        ids.append(priority.id);
    return ids;
}

// Tokyo: nine hours east of UTC, no daylight saving.
class MacFocusBriefViewModelTest : public PlanningGatewayTest
{
protected:
    // The zone is fixed, so whether a brief is today's does not depend on the machine that runs
    // the test.
    MacFocusBriefViewModel model{service, QTimeZone("Asia/Tokyo")};
};

TEST_F(MacFocusBriefViewModelTest, TodayIsTheUsersLocalDayEastOfUtc)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // 08:00 in Tokyo on 6 January is still 5 January in UTC.
    clock.advanceTo(QDateTime(QDate(2026, 1, 5), QTime(23, 0), Qt::UTC));
    // The same instant is 5 January in UTC and 6 January in Tokyo, so a brief dated the 6th counts
    // as today's and the one dated the 5th, scripted next, does not.
    backend.on("GET", "/rest/v1/focus_briefs", ScriptedReply::json(200, Json::array({briefRow("2026-01-06")})));
    backend.on("GET", "/rest/v1/user_focus", ScriptedReply::json(200, Json::array()));
    runTask(model.load());
    EXPECT_TRUE(model.isBriefForToday());

    backend.on("GET", "/rest/v1/focus_briefs", ScriptedReply::json(200, Json::array({briefRow("2026-01-05")})));
    runTask(model.load());
    EXPECT_FALSE(model.isBriefForToday()) << "the UTC date is yesterday in Tokyo";
    // Yesterday's brief still lists its priorities: dismissed ones out, by rank, equal ranks in brief order.
    EXPECT_EQ(idsOf(model.visiblePriorities()), (QStringList{u"P-1"_s, u"P-2a"_s, u"P-2b"_s, u"P-3"_s}));

    backend.on("GET", "/rest/v1/focus_briefs",
               ScriptedReply::json(200, Json::array({briefRow("2026-01-05", Json::array({"P-1"}))})));
    runTask(model.load());
    // P-1 is filtered out by the row's own dismissed ids, and the others keep their relative
    // order.
    EXPECT_EQ(idsOf(model.visiblePriorities()), (QStringList{u"P-2a"_s, u"P-2b"_s, u"P-3"_s}));
}

TEST_F(MacFocusBriefViewModelTest, LoadPublishesEachReadAndAFailedReadGivesNone)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/focus_briefs", ScriptedReply::json(200, Json::array({briefRow("2026-01-05")})));
    // Only the second read fails. The brief must still be published, because one failed read does
    // not discard the result of the other.
    backend.on("GET", "/rest/v1/user_focus", ScriptedReply::nginxUnavailable());
    // The spy has to exist before load() runs, or it would miss the first change.
    QSignalSpy loading(&model, &MacFocusBriefViewModel::isLoadingChanged);
    runTask(model.load());
    EXPECT_TRUE(model.brief());
    EXPECT_FALSE(model.userFocus());
    EXPECT_FALSE(model.isLoading());
    // Two signals: loading switched on, then off again, even though one of the reads failed.
    EXPECT_EQ(loading.size(), 2);

    // A failed regeneration still reads again; a failed read clears the card.
    backend.on("POST", "/functions/v1/generate-focus-brief", ScriptedReply::nginxUnavailable());
    backend.on("GET", "/rest/v1/focus_briefs", ScriptedReply::nginxUnavailable());
    runTask(model.regenerate());
    EXPECT_FALSE(model.brief());
    EXPECT_FALSE(model.isRegenerating());
    // The failed generation is posted once and not repeated.
    EXPECT_EQ(backend.requestsTo("POST", "/functions/v1/generate-focus-brief").size(), 1);
}

TEST_F(MacFocusBriefViewModelTest, DismissingHidesAtOnceAndWritesEveryTimeWithoutRepeatingTheId)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    // No brief has been loaded yet, so there is no list of ids to change and nothing may be sent.
    runTask(model.dismissPriority(u"P-1"_s));
    EXPECT_TRUE(backend.requests().isEmpty()) << "nothing to dismiss without a brief";

    backend.on("GET", "/rest/v1/focus_briefs", ScriptedReply::json(200, Json::array({briefRow("2026-01-05")})));
    backend.on("GET", "/rest/v1/user_focus", ScriptedReply::json(200, Json::array()));
    runTask(model.load());
    backend.clearRequests();
    backend.on("PATCH", "/rest/v1/focus_briefs", ScriptedReply{204, {}, {}});

    runTask(model.dismissPriority(u"P-1"_s));
    EXPECT_EQ(idsOf(model.visiblePriorities()), (QStringList{u"P-2a"_s, u"P-2b"_s, u"P-3"_s}));
    // Dismissing the same id again sends a second PATCH, but the list inside it must still hold
    // P-1 once.
    runTask(model.dismissPriority(u"P-1"_s));
    const QList<RecordedRequest> writes = backend.requestsTo("PATCH", "/rest/v1/focus_briefs");
    // Asserted so that the loop cannot pass without looking at two writes.
    ASSERT_EQ(writes.size(), 2);
    for (const RecordedRequest &write : writes)
        EXPECT_EQ(write.json()["state"]["dismissed_priority_ids"], Json::array({"P-1"}));
    // The local copy is held to the same rule as the request body: one entry after two dismissals.
    EXPECT_EQ(model.brief()->state.dismissedPriorityIds, QStringList{u"P-1"_s});

    // A failed write keeps the local change.
    backend.on("PATCH", "/rest/v1/focus_briefs", ScriptedReply::nginxUnavailable());
    runTask(model.dismissPriority(u"P-3"_s));
    EXPECT_EQ(idsOf(model.visiblePriorities()), (QStringList{u"P-2a"_s, u"P-2b"_s}));
}

TEST_F(MacFocusBriefViewModelTest, ConfirmingTheDraftSendsItThenReadsTheFocusAgain)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/focus_briefs", ScriptedReply::json(200, Json::array()));
    // This focus row has no draft, so confirming it must return without a request.
    backend.on("GET", "/rest/v1/user_focus",
               ScriptedReply::json(200, Json::array({Json::parse(R"({"ventures":[],"goals":[]})")})));
    runTask(model.load());
    backend.clearRequests();
    runTask(model.confirmDraft());
    EXPECT_TRUE(backend.requests().isEmpty()) << "no draft, no call";

    backend.on("GET", "/rest/v1/user_focus", ScriptedReply::json(200, Json::array({Json::parse(R"({"ventures":[],"goals":[],
        "auto_draft":{"ventures":[{"name":"Studio"}],"goals":[{"text":"Ship the book"}]}})")})));
    runTask(model.load());
    backend.clearRequests();
    // The save fails while the following read returns the confirmed lists. The venture seen at the
    // end can thus come from the second read, and the missing draft shows that the old focus was
    // replaced.
    backend.on("PATCH", "/rest/v1/user_focus", ScriptedReply::nginxUnavailable());
    backend.on("GET", "/rest/v1/user_focus", ScriptedReply::json(200, Json::array({Json::parse(
                                                 R"({"ventures":[{"name":"Studio"}],"goals":[{"text":"Ship the book"}]})")})));
    runTask(model.confirmDraft());
    const QList<RecordedRequest> saves = backend.requestsTo("PATCH", "/rest/v1/user_focus");
    ASSERT_EQ(saves.size(), 1);
    // The body carries the ventures of the draft, since the focus held an empty list before.
    EXPECT_EQ(saves[0].json()["ventures"], Json::parse(R"([{"name":"Studio"}])"));
    ASSERT_TRUE(model.userFocus());
    EXPECT_EQ(model.userFocus()->ventures.size(), 1);
    EXPECT_FALSE(model.userFocus()->autoDraft);
}

TEST_F(MacFocusBriefViewModelTest, AnotherAccountNeverSeesThePreviousBrief)
{
    QUORVEL_SIGN_IN_OR_SKIP();
    backend.on("GET", "/rest/v1/focus_briefs", ScriptedReply::json(200, Json::array({briefRow("2026-01-05")})));
    backend.on("GET", "/rest/v1/user_focus", ScriptedReply::json(200, Json::array()));
    runTask(model.load());
    // Guards the check after the sign-out, which would pass without proving anything if no brief
    // had been there.
    ASSERT_TRUE(model.brief());
    // No load follows, so the model must drop the brief in response to the announcement itself.
    service.publishSignedOut();
    EXPECT_FALSE(model.brief());
}

} // namespace focus_brief_vm
} // namespace quorvel::test
