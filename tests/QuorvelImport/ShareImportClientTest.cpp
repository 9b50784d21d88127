#include "BackendDouble.h"
#include "ManualClock.h"
#include "TaskErrors.h"
#include "TaskRunner.h"

#include "ShareImportClient.h"

#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test::shareimport {
namespace {

const QByteArray path = "/functions/v1/share-import";

class ShareImportClientTest : public ::testing::Test
{
protected:
    ShareImportClient client() { return ShareImportClient(backend.url(), u"anon-key"_s, u"token-1"_s, network, clock); }

    static ShareImportClient::BeginChat chat(const QString &text)
    {
        ShareImportClient::BeginChat request;
        request.entryId = QUuid(u"{6F1C2D3E-0000-4000-8000-00000000ABCD}"_s);
        request.text = text;
        request.now = QDateTime(QDate(2025, 6, 1), QTime(1, 30), Qt::UTC);
        return request;
    }

    BackendDouble backend;
    QNetworkAccessManager network;
    ManualClock clock;
};

TEST_F(ShareImportClientTest, BeginSendsTheChatTheDayAndTheKeysAndReadsTheReply)
{
    backend.on("POST", path,
               ScriptedReply::json(200, {{"import_id", "imp-1"},
                                         {"match", {{"entry_id", "e-9"}, {"title", "Family group"}}},
                                         {"new_messages", 3},
                                         {"needs_self_name", false},
                                         {"participants", {"Ana", "Bo"}},
                                         {"uploads", nlohmann::json::array()},
                                         {"plain_note_only", false},
                                         {"unknown_key", 1}}));
    const BeginResponse reply = runTask(client().beginChat(chat(u"[1/6/25, 09:00] Ana: hi"_s)));
    EXPECT_EQ(reply.importId, u"imp-1"_s);
    ASSERT_TRUE(reply.match.has_value());
    EXPECT_EQ(reply.match->title, u"Family group"_s);
    EXPECT_EQ(reply.newMessages, 3);
    EXPECT_FALSE(reply.upToDate.has_value());

    ASSERT_EQ(backend.requests().size(), 1);
    const RecordedRequest &sent = backend.requests()[0];
    EXPECT_EQ(sent.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(sent.header("apikey"), "anon-key");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    const nlohmann::ordered_json body = sent.json();
    EXPECT_EQ(body["action"], "begin");
    EXPECT_EQ(body["kind"], "chat");
    EXPECT_EQ(body["entry_id"], "6f1c2d3e-0000-4000-8000-00000000abcd");
    EXPECT_EQ(nlohmann::json(body["chat"]), nlohmann::json({{"text", "[1/6/25, 09:00] Ana: hi"}, {"media_names", nlohmann::json::array()}}));
    EXPECT_EQ(body["force_new"], false);
    EXPECT_TRUE(body.contains("today"));
    EXPECT_TRUE(body.contains("start_of_day_iso"));
    EXPECT_FALSE(body.contains("self_name"));
    EXPECT_FALSE(body.contains("user_instructions"));
    EXPECT_EQ(body.size(), 7u);
}

TEST_F(ShareImportClientTest, TheDayStampsFollowTheUsersZone)
{
    const auto [today, start] =
        ShareImportClient::dayStamps(QDateTime(QDate(2025, 6, 1), QTime(1, 30), Qt::UTC), QTimeZone(2 * 3600));
    EXPECT_EQ(today, u"2025-06-01"_s);
    EXPECT_EQ(start, u"2025-05-31T22:00:00Z"_s);

    auto request = chat(u"x"_s);
    request.selfName = QString();
    request.userInstructions = QString();
    request.fileName = u"chat.txt"_s;
    const nlohmann::json body = nlohmann::json::parse(ShareImportClient::beginChatBody(request, QTimeZone::utc()).toStdString());
    EXPECT_EQ(body["self_name"], "") << "an empty name is still sent";
    EXPECT_FALSE(body.contains("user_instructions"));
    EXPECT_EQ(body["chat"]["file_name"], "chat.txt");
}

TEST_F(ShareImportClientTest, StatusesBecomeTheirErrorsAndFinishNamesTheImport)
{
    const QList<std::pair<int, ShareImportErrorKind>> statuses{{401, ShareImportErrorKind::unauthorized},
                                                               {404, ShareImportErrorKind::unknownImport},
                                                               {422, ShareImportErrorKind::notAChat},
                                                               {429, ShareImportErrorKind::rateLimited},
                                                               {500, ShareImportErrorKind::http}};
    for (const auto &[status, kind] : statuses) {
        backend.on("POST", path, ScriptedReply::json(status, {{"error", "no"}}));
        const auto error = errorOf<ShareImportError>(client().finish(u"imp-1"_s, std::nullopt));
        ASSERT_TRUE(error.has_value()) << status;
        EXPECT_EQ(error->kind(), kind) << status;
    }
    backend.clearRequests();
    backend.on("POST", path, ScriptedReply::json(200, {{"status", 200}, {"entryId", "e-1"}}));
    const FinishResponse finished = runTask(client().finish(u"imp-1"_s, std::nullopt));
    EXPECT_EQ(finished.entryId, u"e-1"_s) << "a camelCase key reads too";
    EXPECT_EQ(nlohmann::json(backend.requests().last().json()), nlohmann::json({{"action", "finish"}, {"import_id", "imp-1"}}));

    EXPECT_THROW(ShareImportClient::decodeBegin(R"({"needs_self_name":false,"participants":[],"uploads":[],"plain_note_only":false})"),
                 QuorvelError)
        << "new_messages is required";
}

TEST_F(ShareImportClientTest, TheChatGoesOnlyOverHttpsOrToThisMachine)
{
    EXPECT_TRUE(ShareImportClient::isAllowedEndpoint(QUrl(u"https://abc.supabase.co/functions/v1/share-import"_s)));
    EXPECT_TRUE(ShareImportClient::isAllowedEndpoint(QUrl(u"http://127.0.0.1:5555/functions/v1/share-import"_s)));
    EXPECT_FALSE(ShareImportClient::isAllowedEndpoint(QUrl(u"http://abc.supabase.co/functions/v1/share-import"_s)));
    ShareImportClient plain(QUrl(u"http://abc.example/"_s), u"k"_s, u"t"_s, network, clock);
    EXPECT_EQ(plain.endpoint(), QUrl(u"http://abc.example/functions/v1/share-import"_s));
    const auto refused = errorOf<ShareImportError>(plain.beginChat(chat(u"x"_s)));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status(), 0);
}

TEST_F(ShareImportClientTest, ALongChatKeepsItsTailFromALineStart)
{
    const QString head = QString(16, u'a') + u"\n"_s;
    const QString tail = QString(ShareImportClient::chatByteLimit - 8, u'b');
    EXPECT_EQ(ShareImportClient::tailClamp(u"short"_s), u"short"_s);
    const QString exact = QString(ShareImportClient::chatByteLimit, u'c');
    EXPECT_EQ(ShareImportClient::tailClamp(exact), exact);
    // The cut falls inside the first line: that partial line is dropped up to its line feed.
    EXPECT_EQ(ShareImportClient::tailClamp(head + u"x\n"_s + tail), u"x\n"_s + tail);
    // No line feed in the tail: it goes whole, a cut character becoming U+FFFD.
    const QString cut = ShareImportClient::tailClamp(u"é"_s + QString(ShareImportClient::chatByteLimit - 1, u'd'));
    EXPECT_EQ(cut.front(), QChar(0xFFFD));
    EXPECT_EQ(cut.size(), ShareImportClient::chatByteLimit);
}

} // namespace
} // namespace quorvel::test::shareimport
