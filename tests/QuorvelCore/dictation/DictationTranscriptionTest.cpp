#include "SignedInGatewayFixture.h"

#include "dictation/DictationError.h"
#include "dictation/DictationService.h"
#include "dictation/MultipartFormData.h"

#include "support/UuidSource.h"
#include "EventWait.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QByteArray functionPath = "/functions/v1/transcribe-dictation";
const QUuid boundaryId = QUuid::fromString(u"a1b2c3d4-0000-4000-8000-00000000000b"_s);
const QUuid dictationKey = QUuid::fromString(u"C0FFEE00-1111-4222-8333-444455556666"_s);

TEST(MultipartFormDataTest, WritesPartsAndTheClosingLineByteForByte)
{
    MultipartFormData form(u"B-1"_s);
    EXPECT_EQ(form.contentType(), u"multipart/form-data; boundary=B-1"_s);
    form.appendFile(u"file"_s, u"rec.m4a"_s, u"audio/m4a"_s, QByteArray("\x00\x01\r\n", 4));
    form.appendField(u"name"_s, u"Grüße"_s);
    const QByteArray expected = QByteArray("--B-1\r\n"
                                           "Content-Disposition: form-data; name=\"file\"; filename=\"rec.m4a\"\r\n"
                                           "Content-Type: audio/m4a\r\n\r\n")
        + QByteArray("\x00\x01\r\n", 4)
        + "\r\n--B-1\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nGr\xc3\xbc\xc3\x9f" "e\r\n";
    EXPECT_EQ(form.body(), expected);
    EXPECT_EQ(form.finish(), expected + "--B-1--\r\n");
    EXPECT_EQ(form.body(), expected) << "finishing leaves the stored body as it was";
}

class DictationTranscriptionTest : public SignedInGatewayTest
{
protected:
    DictationTranscriptionTest()
    {
        dictations.setTimeZoneId(u"Europe/Berlin"_s);
        audioPath = folder.filePath(u"recording_1.m4a"_s);
        QFile file(audioPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(audio);
    }

    QList<RecordedRequest> calls() const { return backend.requestsTo("POST", functionPath); }

    DictationService::Upload upload() const
    {
        return {.audioFile = audioPath, .durationMs = 2345, .dictationKey = dictationKey};
    }

    static Json reply() { return Json{{"raw_text", "um hello there"}, {"text", "Hello there."}}; }

    QTemporaryDir folder;
    QString audioPath;
    const QByteArray audio = QByteArray("AAC\x00\xff", 5);
    SequentialUuidSource uuids{{boundaryId, boundaryId}};
    DictationService dictations{service, &uuids};
};

TEST_F(DictationTranscriptionTest, TheUploadIsTheGoldenBody)
{
    signIn();
    backend.on("POST", functionPath, ScriptedReply::json(200, reply()));
    const QByteArray boundary = "QuorvelDictation-A1B2C3D4-0000-4000-8000-00000000000B";
    auto part = [&](const char *name, const QByteArray &value) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    const QByteArray head = "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"recording_1.m4a\"\r\nContent-Type: audio/m4a\r\n\r\n"
        + audio + "\r\n";
    const QByteArray key = "c0ffee00-1111-4222-8333-444455556666";
    const QByteArray closing = "--" + boundary + "--\r\n";

    // Optional parts absent (empty counts as absent), formatting on, no revision stored yet.
    DictationService::Upload bare = upload();
    bare.appName = u""_s;
    const DictationResult result = runTask(dictations.transcribe(bare));
    EXPECT_EQ(result.text, u"Hello there."_s);
    ASSERT_EQ(calls().size(), 1);
    const RecordedRequest first = calls()[0];
    EXPECT_EQ(first.body, head + part("duration_ms", "2345") + part("vocab_rev", "0") + part("dictation_key", key)
                              + part("tz", "Europe/Berlin") + closing);
    EXPECT_EQ(first.header("Content-Type"), "multipart/form-data; boundary=" + boundary);
    EXPECT_EQ(first.header("x-dictation-tz"), "Europe/Berlin");
    EXPECT_EQ(first.header("x-dictation-key"), key) << "the key travels twice, in lower case";
    EXPECT_EQ(first.header("apikey"), anonKey.toUtf8());
    EXPECT_TRUE(first.header("Authorization").startsWith("Bearer "));

    // Every part, in the table's order; "formatting" only when off.
    standard.setInt(u"dictationVocabRev"_s, 4);
    service.setUserProfile(UserProfile{.id = QUuid::fromString(QString::fromLatin1(lowerId)), .primaryRecordingLanguage = u"de"_s});
    DictationService::Upload full = upload();
    full.appBundleId = u"gnome-text-editor"_s;
    full.appName = u"Text Editor"_s;
    full.smartFormatting = false;
    full.source = u"island"_s;
    runTask(dictations.transcribe(full));
    ASSERT_EQ(calls().size(), 2);
    EXPECT_EQ(calls()[1].body, head + part("duration_ms", "2345") + part("app_bundle_id", "gnome-text-editor")
                                   + part("app_name", "Text Editor") + part("language_hint", "de")
                                   + part("vocab_rev", "4") + part("formatting", "off") + part("source", "island")
                                   + part("dictation_key", key) + part("tz", "Europe/Berlin") + closing);
}

TEST_F(DictationTranscriptionTest, RepliesAndErrorBodiesBecomeResultsOrTheUsersSentence)
{
    signIn();
    const struct
    {
        const char *name;
        ScriptedReply reply;
        std::optional<DictationError> error;
    } cases[] = {
        {"401", ScriptedReply::json(401, {{"message", "jwt expired"}}), DictationError::notAuthenticated()},
        {"413", ScriptedReply::json(413, {{"message", "too big"}}), DictationError::fileTooLarge()},
        {"500 with a message", ScriptedReply::json(500, {{"message", "Whisper is down"}}), DictationError::server(u"Whisper is down"_s)},
        {"500 empty message", ScriptedReply::json(500, {{"message", ""}}), DictationError::server(u"Transcription failed (HTTP 500)."_s)},
        {"500 empty body", ScriptedReply{500, "", {}}, DictationError::server(u"Transcription failed (HTTP 500)."_s)},
        {"502 not JSON", ScriptedReply::html(502, "<html>bad gateway</html>"), DictationError::server(u"Transcription failed (HTTP 502)."_s)},
        {"truncated", ScriptedReply{200, "{\"text\":", {{"Content-Type", "application/json"}}, true}, DictationError::network()},
    };
    for (const auto &c : cases) {
        backend.on("POST", functionPath, c.reply);
        const std::optional<DictationError> error = errorOf<DictationError>(dictations.transcribe(upload()));
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(*error, *c.error) << c.name << ": " << error->what();
    }
    EXPECT_EQ(DictationError::fileTooLarge().what(), std::string("That dictation is too long to transcribe."));

    // Optional keys may be missing; the two texts may not.
    backend.on("POST", functionPath,
               ScriptedReply::json(200, {{"dictation_id", "7d4a0c2e-0000-4000-8000-000000000001"},
                                         {"raw_text", "a"}, {"text", "A."}, {"language", "en"},
                                         {"content_loss_suspected", true},
                                         {"timings", {{"transcribe_ms", 10}, {"cleanup_ms", 20}, {"total_ms", 30}}}}));
    const DictationResult full = runTask(dictations.transcribe(upload()));
    EXPECT_TRUE(full.contentLossSuspected);
    EXPECT_EQ(full.timings, (DictationResult::Timings{10, 20, 30}));
    EXPECT_EQ(full.dictationId, QUuid::fromString(u"7d4a0c2e-0000-4000-8000-000000000001"_s));
    backend.on("POST", functionPath, ScriptedReply::json(200, reply()));
    const DictationResult plain = runTask(dictations.transcribe(upload()));
    EXPECT_FALSE(plain.contentLossSuspected);
    EXPECT_FALSE(plain.timings);
    backend.on("POST", functionPath, ScriptedReply::json(200, {{"text", "only cleaned"}}));
    const std::optional<DictationError> missing = errorOf<DictationError>(dictations.transcribe(upload()));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), DictationErrorKind::server);
    EXPECT_TRUE(missing->message().contains(u"raw_text"_s)) << missing->what();
}

TEST_F(DictationTranscriptionTest, NothingIsSentSignedOutOrWithoutTheFile)
{
    backend.on("POST", functionPath, ScriptedReply::json(200, reply()));
    EXPECT_EQ(errorOf<DictationError>(dictations.transcribe(upload())), DictationError::notAuthenticated());
    runTask(dictations.warmUp());
    signIn();
    DictationService::Upload gone = upload();
    gone.audioFile = folder.filePath(u"missing.m4a"_s);
    EXPECT_EQ(errorOf<DictationError>(dictations.transcribe(gone)), DictationError::server(u"The recording file is missing."_s));
    EXPECT_TRUE(calls().isEmpty());
}

// A recording the disk could not take travels from memory, whatever the file holds or whether it exists.
TEST_F(DictationTranscriptionTest, AudioKeptInMemoryIsSentInPlaceOfTheFile)
{
    signIn();
    backend.on("POST", functionPath, ScriptedReply::json(200, reply()));
    const QByteArray kept = QByteArray("KEPT\x00\x01", 6);
    DictationService::Upload inMemory = upload();
    inMemory.audio = kept;
    DictationService::Upload noFile = inMemory;
    noFile.audioFile = folder.filePath(u"missing.m4a"_s);
    for (const DictationService::Upload &sent : {inMemory, noFile}) {
        EXPECT_EQ(runTask(dictations.transcribe(sent)).text, u"Hello there."_s);
        ASSERT_FALSE(calls().isEmpty());
        EXPECT_TRUE(calls().last().body.contains("Content-Type: audio/m4a\r\n\r\n" + kept + "\r\n"));
        EXPECT_FALSE(calls().last().body.contains(audio));
    }
    EXPECT_EQ(calls().size(), 2);
}

TEST_F(DictationTranscriptionTest, ASilentFunctionIsANetworkFailureAtFortyFiveSeconds)
{
    signIn();
    backend.on("POST", functionPath, ScriptedReply{.silent = true});
    auto outcome = std::make_shared<TaskOutcome>();
    auto running = trackOutcome(dictations.transcribe(upload()), outcome);
    ASSERT_TRUE(test::waitUntil([&] { return !calls().isEmpty(); }, 5000));
    clock.advance(std::chrono::milliseconds(44999));
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->done);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 5000));
    try {
        std::rethrow_exception(outcome->error);
    } catch (const DictationError &error) {
        EXPECT_EQ(error, DictationError::network());
        EXPECT_EQ(error.what(), std::string("Couldn't reach the transcription service."));
    }
}

TEST_F(DictationTranscriptionTest, WarmUpsAndTextRequestsCarryTheirOwnKeysAndLimits)
{
    signIn();
    backend.on("POST", functionPath, ScriptedReply::json(200, {{"ok", true}}));
    SequentialUuidSource keys;
    DictationService warm(service, &keys);
    warm.setTimeZoneId(u"Europe/Berlin"_s);
    runTask(warm.warmUp());
    runTask(warm.warmUp());
    ASSERT_EQ(calls().size(), 2);
    EXPECT_EQ(calls()[0].json(), Json::parse(R"({"warmup":true,"vocab_rev":"0","tz":"Europe/Berlin"})"));
    EXPECT_EQ(calls()[0].header("Content-Type"), "application/json");
    EXPECT_NE(calls()[0].header("x-dictation-key"), calls()[1].header("x-dictation-key"));

    // A warm-up that never hears back ends quietly after 8 s.
    backend.on("POST", functionPath, ScriptedReply{.silent = true});
    auto outcome = std::make_shared<TaskOutcome>();
    auto running = trackOutcome(warm.warmUp(), outcome);
    ASSERT_TRUE(test::waitUntil([&] { return calls().size() == 3; }, 5000));
    clock.advance(std::chrono::seconds(8));
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 5000));
    EXPECT_FALSE(outcome->error);

    backend.on("POST", functionPath, ScriptedReply::json(200, reply()));
    runTask(warm.cleanUpText(u"um hello"_s, std::nullopt, u"mac"_s, dictationKey));
    EXPECT_EQ(calls().last().json(), Json::parse(R"({"text":"um hello","vocab_rev":"0","source":"mac",
        "dictation_key":"c0ffee00-1111-4222-8333-444455556666","tz":"Europe/Berlin"})"));
    EXPECT_EQ(calls().last().header("x-dictation-key"), "c0ffee00-1111-4222-8333-444455556666");
}

} // namespace
} // namespace quorvel::test
