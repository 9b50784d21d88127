#include "SignedInGatewayFixture.h"

#include "dictation/DictationError.h"
#include "dictation/DictationService.h"

#include "support/JsonDecodingError.h"
#include "support/UuidSource.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

Json row(int n, std::optional<std::string> cleaned)
{
    Json value{{"id", "7d4a0c2e-0000-4000-8000-00000000000" + std::to_string(n)},
               {"user_id", "2b5a1c9e-0000-4000-8000-0000000000ab"},
               {"raw_text", "raw " + std::to_string(n)},
               {"cleaned_text", nullptr},
               {"language", "en"},
               {"duration_seconds", 2.5},
               {"app_bundle_id", "org.gnome.TextEditor"},
               {"app_name", "Text Editor"},
               {"created_at", "2026-01-05T08:5" + std::to_string(9 - n) + ":00.123456+00:00"},
               {"source", nullptr}};
    if (cleaned)
        value["cleaned_text"] = *cleaned;
    return value;
}

class DictationServiceTest : public SignedInGatewayTest
{
protected:
    DictationService dictations{service};
};

TEST_F(DictationServiceTest, FetchRecentAsksForTheNewestRowsAndDropsThoseWithoutCleanedText)
{
    signIn();
    for (const int limit : {5, 20, 200}) {
        backend.clearRequests();
        backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, Json::array()));
        EXPECT_TRUE(runTask(dictations.fetchRecent(limit)).isEmpty());
        const QList<RecordedRequest> reads = backend.requestsTo("GET", "/rest/v1/dictations");
        ASSERT_EQ(reads.size(), 1);
        EXPECT_EQ(reads[0].rawQuery, "select=*&order=created_at.desc,id.asc&offset=0&limit=" + QByteArray::number(limit));
        EXPECT_EQ(reads[0].header("apikey"), anonKey.toUtf8());
    }

    // Two of the five newest have no cleaned text, the newest among them: three come back, in order.
    backend.on("GET", "/rest/v1/dictations",
               ScriptedReply::json(200, Json::array({row(1, std::nullopt), row(2, "two"), row(3, "three"),
                                                     row(4, std::nullopt), row(5, "five")})));
    const QList<DictationRecord> records = runTask(dictations.fetchRecent(5));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].cleanedText, u"two"_s);
    EXPECT_EQ(records[1].cleanedText, u"three"_s);
    EXPECT_EQ(records[2].cleanedText, u"five"_s);
    EXPECT_EQ(records[0].id, QUuid::fromString(u"7d4a0c2e-0000-4000-8000-000000000002"_s));
    EXPECT_EQ(records[0].createdAt, QDateTime(QDate(2026, 1, 5), QTime(8, 57, 0, 123), Qt::UTC));
    EXPECT_EQ(records[0].durationSeconds, 2.5);
    EXPECT_EQ(records[0].appName, u"Text Editor"_s);
    EXPECT_FALSE(records[0].source);
}

TEST_F(DictationServiceTest, OneUndecodableRowFailsTheWholeRead)
{
    signIn();
    Json noDate = row(2, "two");
    noDate.erase("created_at");
    Json badId = row(3, "three");
    badId["id"] = "not-a-uuid";
    for (const Json &bad : {noDate, badId}) {
        backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, Json::array({row(1, "one"), bad})));
        EXPECT_TRUE(errorOf<JsonDecodingError>(dictations.fetchRecent(5)));
    }
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(500, {{"message", "boom"}}));
    const std::optional<BackendError> server = errorOf<BackendError>(dictations.fetchRecent(5));
    ASSERT_TRUE(server);
    EXPECT_EQ(server->status(), 500);
}

TEST_F(DictationServiceTest, DeletesOneRowByUpperCaseIdAndAllRowsOfTheSignedInUser)
{
    signIn();
    backend.on("DELETE", "/rest/v1/dictations", ScriptedReply{204, {}});
    runTask(dictations.deleteDictation(QUuid::fromString(u"7d4a0c2e-0000-4000-8000-0000000000ef"_s)));
    runTask(dictations.deleteAll());
    const QList<RecordedRequest> deletes = backend.requestsTo("DELETE", "/rest/v1/dictations");
    ASSERT_EQ(deletes.size(), 2);
    EXPECT_EQ(deletes[0].rawQuery, "id=eq.7D4A0C2E-0000-4000-8000-0000000000EF");
    EXPECT_EQ(deletes[1].rawQuery, "user_id=eq." + upperId);

    backend.on("DELETE", "/rest/v1/dictations", ScriptedReply::json(403, {{"message", "denied"}}));
    EXPECT_TRUE(errorOf<BackendError>(dictations.deleteDictation(QUuid::createUuid())));
}

TEST_F(DictationServiceTest, DeleteAllWhileSignedOutSendsNothing)
{
    const std::optional<DictationError> error = errorOf<DictationError>(dictations.deleteAll());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DictationErrorKind::notAuthenticated);
    EXPECT_EQ(error->sentence(), u"Sign in to Quorvel to dictate."_s);
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST(DictationRecordPolish, IsAPolishedSelectionMadeHere)
{
    SequentialUuidSource uuids;
    const QDateTime at(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    const DictationRecord polish =
        DictationRecord::polish(u"teh text"_s, u"The text."_s, u"firefox"_s, u"Firefox"_s, at, uuids);
    EXPECT_FALSE(polish.id.isNull());
    EXPECT_EQ(polish.rawText, u"teh text"_s);
    EXPECT_EQ(polish.cleanedText, u"The text."_s);
    EXPECT_EQ(polish.source, u"mac"_s);
    EXPECT_TRUE(polish.isPolish());
    EXPECT_FALSE(polish.language);
    EXPECT_FALSE(polish.durationSeconds);
    EXPECT_EQ(polish.toJson(JsonOptions::withDates(DateStrategy::internetDateTime())).dump(),
              R"({"id":")" + polish.id.toString(QUuid::WithoutBraces).toUpper().toStdString()
                  + R"(","raw_text":"teh text","cleaned_text":"The text.","app_bundle_id":"firefox","app_name":"Firefox","created_at":"2026-01-05T09:00:00Z","source":"mac","kind":"polish"})");
}

} // namespace
} // namespace quorvel::test
