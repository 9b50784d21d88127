/*
 * Drives ShareImportClient against a scripted backend, covering the start and finish of an import
 * and the upload of its media. A test scripts a reply with on(), runs the task a client call
 * returns, then reads the decoded result or the typed error and the requests the backend recorded.
 * Body building, day stamps, clamping and the endpoint rule are static functions, checked directly
 * without traffic. An error status of 0 stands for a call refused without an HTTP reply.
 */
#include "BackendDouble.h"
#include "ManualClock.h"
#include "TaskErrors.h"
#include "TaskRunner.h"

#include "ShareImportClient.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test::shareimport {
namespace {

// The client appends this path to its base URL, so the routes scripted here must match it exactly.
const QByteArray path = "/functions/v1/share-import";

// Holds what the clients share. QNetworkAccessManager cannot be copied, so each client works with
// the fixture's own one and must not outlive it.
class ShareImportClientTest : public ::testing::Test
{
protected:
    // Builds a new client per call. Used as a temporary it lives until the end of the full
    // expression, which covers runTask or errorOf around it; a task kept for a later statement
    // would outlast its client.
    ShareImportClient client() { return ShareImportClient(backend.url(), u"anon-key"_s, u"token-1"_s, network, clock); }

    static ShareImportClient::BeginChat chat(const QString &text)
    {
        ShareImportClient::BeginChat request;
        // Written in upper case with braces, while the body must carry it in lower case without
        // them, so the tests also pin the format of the id.
        request.entryId = QUuid(u"{6F1C2D3E-0000-4000-8000-00000000ABCD}"_s);
        request.text = text;
        // A fixed instant shortly after midnight UTC, close enough to the day's edge for a zone
        // offset to matter in the stamps.
        request.now = QDateTime(QDate(2025, 6, 1), QTime(1, 30), Qt::UTC);
        return request;
    }

    BackendDouble backend;
    QNetworkAccessManager network;
    ManualClock clock;
};

TEST_F(ShareImportClientTest, BeginSendsTheChatTheDayAndTheKeysAndReadsTheReply)
{
    // The reply carries a key the client does not know, which must be ignored, and nothing about
    // being up to date, which must leave that optional empty.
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
    // Converting to plain json sorts the keys, so the comparison does not depend on the order they
    // were sent in. An empty media list is still sent as an array.
    EXPECT_EQ(nlohmann::json(body["chat"]), nlohmann::json({{"text", "[1/6/25, 09:00] Ana: hi"}, {"media_names", nlohmann::json::array()}}));
    EXPECT_EQ(body["force_new"], false);
    // No zone is passed to beginChat, so presence is checked here and the exact values are left to
    // the next test, which names its zone.
    EXPECT_TRUE(body.contains("today"));
    EXPECT_TRUE(body.contains("start_of_day_iso"));
    EXPECT_FALSE(body.contains("self_name"));
    EXPECT_FALSE(body.contains("user_instructions"));
    // The count catches any extra key: action, kind, entry_id, chat, force_new, today and
    // start_of_day_iso make seven.
    EXPECT_EQ(body.size(), 7u);
}

TEST_F(ShareImportClientTest, TheDayStampsFollowTheUsersZone)
{
    // 01:30 UTC is 03:30 at two hours east, still 1 June. That day began at 00:00 local time,
    // which is 22:00 UTC on 31 May, so the two stamps rightly show different dates.
    const auto [today, start] =
        ShareImportClient::dayStamps(QDateTime(QDate(2025, 6, 1), QTime(1, 30), Qt::UTC), QTimeZone(2 * 3600));
    EXPECT_EQ(today, u"2025-06-01"_s);
    EXPECT_EQ(start, u"2025-05-31T22:00:00Z"_s);

    auto request = chat(u"x"_s);
    // Assigning even a null string counts as giving a name: left unset, as in the test above,
    // self_name is absent, but here it goes out as "". For userInstructions, unset and empty both
    // leave the key out.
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
        // The same route is scripted again on each pass, so the latest reply has to replace the
        // one before it.
        backend.on("POST", path, ScriptedReply::json(status, {{"error", "no"}}));
        const auto error = errorOf<ShareImportError>(client().finish(u"imp-1"_s, std::nullopt));
        ASSERT_TRUE(error.has_value()) << status;
        EXPECT_EQ(error->kind(), kind) << status;
    }
    // Drops the requests of the failing calls, so the body read below belongs to the successful
    // finish.
    backend.clearRequests();
    backend.on("POST", path, ScriptedReply::json(200, {{"status", 200}, {"entryId", "e-1"}}));
    const FinishResponse finished = runTask(client().finish(u"imp-1"_s, std::nullopt));
    EXPECT_EQ(finished.entryId, u"e-1"_s) << "a camelCase key reads too";
    // The whole body is compared, so the nullopt argument must add no key at all, not even a null
    // one.
    EXPECT_EQ(nlohmann::json(backend.requests().last().json()), nlohmann::json({{"action", "finish"}, {"import_id", "imp-1"}}));

    EXPECT_THROW(ShareImportClient::decodeBegin(R"({"needs_self_name":false,"participants":[],"uploads":[],"plain_note_only":false})"),
                 QuorvelError)
        << "new_messages is required";
}

TEST_F(ShareImportClientTest, TheChatGoesOnlyOverHttpsOrToThisMachine)
{
    EXPECT_TRUE(ShareImportClient::isAllowedEndpoint(QUrl(u"https://abc.supabase.co/functions/v1/share-import"_s)));
    EXPECT_TRUE(ShareImportClient::isAllowedEndpoint(QUrl(u"http://127.0.0.1:5555/functions/v1/share-import"_s)));
    // Same host and path as the accepted address, differing in scheme alone.
    EXPECT_FALSE(ShareImportClient::isAllowedEndpoint(QUrl(u"http://abc.supabase.co/functions/v1/share-import"_s)));
    // Construction takes a plain http address without complaint and endpoint() still reports it;
    // the refusal comes when a request is made.
    ShareImportClient plain(QUrl(u"http://abc.example/"_s), u"k"_s, u"t"_s, network, clock);
    EXPECT_EQ(plain.endpoint(), QUrl(u"http://abc.example/functions/v1/share-import"_s));
    const auto refused = errorOf<ShareImportError>(plain.beginChat(chat(u"x"_s)));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status(), 0);
}

TEST_F(ShareImportClientTest, ALongChatKeepsItsTailFromALineStart)
{
    // With the limit called L, the input below is 17 + 2 + (L - 8) = L + 11 bytes. The last L
    // bytes start at the twelfth 'a', leaving five of them before the first line feed; those and
    // the feed are dropped, and "x" starts the result.
    const QString head = QString(16, u'a') + u"\n"_s;
    const QString tail = QString(ShareImportClient::chatByteLimit - 8, u'b');
    EXPECT_EQ(ShareImportClient::tailClamp(u"short"_s), u"short"_s);
    // Exactly at the limit nothing is cut, so the bound is inclusive.
    const QString exact = QString(ShareImportClient::chatByteLimit, u'c');
    EXPECT_EQ(ShareImportClient::tailClamp(exact), exact);
    // The cut falls inside the first line: that partial line is dropped up to its line feed.
    EXPECT_EQ(ShareImportClient::tailClamp(head + u"x\n"_s + tail), u"x\n"_s + tail);
    // No line feed in the tail: it goes whole, a cut character becoming U+FFFD.
    const QString cut = ShareImportClient::tailClamp(u"é"_s + QString(ShareImportClient::chatByteLimit - 1, u'd'));
    // The accented letter takes two bytes in UTF-8, making the input one byte too long. The cut
    // removes its first byte, and the orphaned second one decodes to U+FFFD, followed by the
    // untouched letters.
    EXPECT_EQ(cut.front(), QChar(0xFFFD));
    EXPECT_EQ(cut.size(), ShareImportClient::chatByteLimit);
}


TEST_F(ShareImportClientTest, ADocumentBeginSendsItsTextCutToItsCharacterLimit)
{
    ShareImportClient::BeginDocument request;
    request.entryId = QUuid(u"{6F1C2D3E-0000-4000-8000-00000000ABCD}"_s);
    request.name = u"Report.pdf"_s;
    request.mime = u"application/pdf"_s;
    request.byteSize = 12345;
    request.scannedPages = 2;
    request.userInstructions = u""_s;
    request.now = QDateTime(QDate(2025, 6, 1), QTime(1, 30), Qt::UTC);
    // 99,999 letters and an emoji of several code points make exactly 100,000 characters; one more letter is cut.
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    // The emoji is five code points and eight UTF-16 units, so this string has a size() of 100,007
    // yet must pass whole. Counting code units or code points would cut into it.
    request.text = QString(99999, u'a') + family;
    // Passes UTC explicitly, so the expected day does not depend on the machine's zone.
    const auto bodyOf = [](const ShareImportClient::BeginDocument &document) {
        return nlohmann::json::parse(ShareImportClient::beginDocumentBody(document, QTimeZone::utc()).toStdString());
    };
    nlohmann::json body = bodyOf(request);
    EXPECT_EQ(QString::fromStdString(body["document"]["text"].get<std::string>()), request.text);
    // This letter is character 100,001. A document keeps its beginning and loses the end, the
    // reverse of a chat, which keeps its tail.
    request.text += u"b"_s;
    body = bodyOf(request);
    EXPECT_EQ(QString::fromStdString(body["document"]["text"].get<std::string>()), QString(99999, u'a') + family);
    EXPECT_EQ(body["action"], "begin");
    EXPECT_EQ(body["kind"], "document");
    EXPECT_EQ(body["entry_id"], "6f1c2d3e-0000-4000-8000-00000000abcd");
    EXPECT_EQ(body["document"]["name"], "Report.pdf");
    EXPECT_EQ(body["document"]["mime"], "application/pdf");
    EXPECT_EQ(body["document"]["byte_size"], 12345);
    EXPECT_EQ(body["document"]["scanned_pages"], 2);
    EXPECT_EQ(body["today"], "2025-06-01");
    EXPECT_FALSE(body.contains("force_new"));
    EXPECT_FALSE(body.contains("self_name"));
    EXPECT_FALSE(body.contains("user_instructions")) << "an empty instruction is left out";
    // One key fewer than a chat's seven, since force_new is not sent for a document.
    EXPECT_EQ(body.size(), 6u);

    backend.on("POST", path, ScriptedReply::json(200, {{"saved_as", "note"}, {"new_messages", 0}, {"needs_self_name", false},
                                                       {"participants", nlohmann::json::array()},
                                                       {"uploads", nlohmann::json::array()}, {"plain_note_only", true}}));
    EXPECT_EQ(runTask(client().beginDocument(request)).savedAs, u"note"_s);
}

// Adds a temporary folder and a slot whose address each test chooses; the folder is removed with
// the fixture.
class ShareImportUploadTest : public ShareImportClientTest
{
protected:
    UploadSlot slotAt(const QString &address) const { return UploadSlot{u"IMG-1.jpg"_s, u"u/1/IMG-1.jpg"_s, address, u"tok"_s}; }
    QString file(const QByteArray &bytes) const
    {
        QFile out(QDir(folder.path()).filePath(u"IMG-1.jpg"_s));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Leaving the function destroys the QFile, which flushes and closes it, so the upload
        // finds the complete bytes on disk.
        return out.fileName();
    }

    QTemporaryDir folder;
};

TEST_F(ShareImportUploadTest, AnUploadPutsTheFileToTheSignedAddressWithoutTheBearer)
{
    // The literal has 15 characters, so the length of 16 takes in its terminating zero. The body
    // is 640,000 bytes with zeros throughout, and would come out short if handled as a C string.
    const QByteArray photo = QByteArray("\xFF\xD8 photo bytes ", 16).repeated(40000);
    const QByteArray signedPath = "/storage/v1/object/upload/sign/share-media/u/1/IMG-1.jpg";
    backend.on("PUT", signedPath, ScriptedReply::json(200, {{"Key", "share-media/u/1/IMG-1.jpg"}}));
    const QString address = backend.url().toString() + QString::fromLatin1(signedPath) + u"?token=secret-upload-token"_s;
    runTask(client().upload(file(photo), slotAt(address), u"image/jpeg"_s));

    const QList<RecordedRequest> puts = backend.requestsTo("PUT", signedPath);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].body, photo);
    EXPECT_EQ(puts[0].header("apikey"), "anon-key");
    EXPECT_EQ(puts[0].header("Content-Type"), "image/jpeg");
    EXPECT_EQ(puts[0].header("x-upsert"), "false");
    EXPECT_TRUE(puts[0].header("Authorization").isEmpty());
    // The address carries a different token from the slot's "tok"; seeing this one shows that the
    // address is used as given, query included.
    EXPECT_EQ(puts[0].rawQuery, "token=secret-upload-token");

    backend.on("PUT", signedPath, ScriptedReply::json(404, {{"error", "gone"}}));
    const auto refused = errorOf<ShareImportError>(client().upload(file(photo), slotAt(address), u"image/jpeg"_s));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, ShareImportError::http(404));

    // An address that is no usable URL sends nothing.
    backend.clearRequests();
    // The last address parses well but is plain http to another host, which uploads refuse just as
    // begin does.
    for (const QString &bad : {u""_s, u"not a url"_s, u"http://storage.example/upload"_s}) {
        const auto error = errorOf<ShareImportError>(client().upload(file(photo), slotAt(bad), u"image/jpeg"_s));
        ASSERT_TRUE(error.has_value()) << bad.toStdString();
        EXPECT_EQ(*error, ShareImportError::http(0)) << bad.toStdString();
    }
    EXPECT_TRUE(backend.requests().isEmpty());
}

} // namespace
} // namespace quorvel::test::shareimport
