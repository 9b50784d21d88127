/*
 * Checks the steps of a voice note upload by the requests they send and by how they take scripted
 * replies. The fixture's fake backend records the traffic; a test scripts the answers, runs a step
 * to its end and then reads the recorded requests back. The steps are tried singly first: status,
 * audio, row, transcription. After them come the upload that does everything in one call, the
 * wording of failures, and a whole attempt driven by PendingCaptureUploader from a stored record.
 */
#include "SignedInGatewayFixture.h"

#include "capture/PendingCaptureStore.h"
#include "capture/SupabaseCaptureUploadBackend.h"
#include "capture/VoiceEntryUploader.h"
#include "gateway/RecordingsBucket.h"
#include "support/UuidSource.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

// Object names in storage carry this id in upper case, while rows, queries and transcription
// requests carry it in lower case, so the expectations below spell it both ways.
const QUuid entryId(u"6F1C2A3B-4D5E-4F60-8A1B-2C3D4E5F6A7B"_s);
const std::string entryLower = "6f1c2a3b-4d5e-4f60-8a1b-2c3d4e5f6a7b";
const QUuid projectId(u"AAAAAAAA-0000-4000-8000-000000000001"_s);
const QUuid themeId(u"BBBBBBBB-0000-4000-8000-000000000002"_s);
// The one id handed to the id source; the one-shot upload takes it when the caller names no entry.
const QUuid oneShotId(u"CCCCCCCC-0000-4000-8000-000000000003"_s);

class CaptureUploadStepsTest : public SignedInGatewayTest
{
protected:
    // The objects are built on each other: the bucket takes the id source, the voice uploader
    // takes the bucket, and the steps take the voice uploader. Members are initialized in the
    // order of their declaration, so the fields below must keep that order.
    CaptureUploadStepsTest()
        : uuids(QList<QUuid>{oneShotId})
        , recordings(service, uuids)
        , voice(VoiceEntryUploader::Collaborators{service, recordings, clock, uuids})
        , steps(service, voice)
    {
    }

    // A row with no project, folder or metadata; tests add what they need. The time carries 431 ms
    // so that a timestamp cut to whole seconds would show.
    PendingCaptureInsert insert() const
    {
        PendingCaptureInsert insert;
        insert.entryId = entryId;
        insert.audioPath = u"2B5A1C9E-0000-4000-8000-0000000000AB/6F1C2A3B-4D5E-4F60-8A1B-2C3D4E5F6A7B.m4a"_s;
        insert.durationSeconds = 12.5;
        insert.recordedAt = QDateTime(QDate(2025, 3, 4), QTime(9, 15, 27, 431), Qt::UTC);
        insert.placeholderContent = u"🎤 Processing voice note..."_s;
        return insert;
    }

    // The file is flushed and closed when the local QFile goes out of scope, so a caller can read
    // the bytes at once.
    QString writeAudio()
    {
        const QString path = folder.filePath(u"take.m4a"_s);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("m4a-bytes");
        return path;
    }

    // An error body in the form the database interface sends. The code in it decides how insertRow
    // reacts, since the status is 409 in every case.
    static ScriptedReply refusal(const char *code)
    {
        return ScriptedReply::json(409, {{"code", code}, {"message", "refused"}, {"details", nullptr}, {"hint", nullptr}});
    }

    // Leaves out storage and transcription traffic, so its size is the number of insert attempts.
    QList<RecordedRequest> inserts() const { return backend.requestsTo("POST", "/rest/v1/journal_entries"); }

    QTemporaryDir folder;
    SequentialUuidSource uuids;
    RecordingsBucket recordings;
    VoiceEntryUploader voice;
    SupabaseCaptureUploadBackend steps;
};

} // namespace

TEST_F(CaptureUploadStepsTest, StatusStepReadsOneColumnOfOneRow)
{
    // An empty list means that there is no such row, which the step reports as no value.
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, Json::array()));
    EXPECT_FALSE(runTask(steps.entryStatus(entryId)));
    const RecordedRequest request = backend.requests().last();
    // The recorded query is still percent-encoded, so it is decoded before the comparison.
    EXPECT_EQ(QUrl::fromPercentEncoding(request.rawQuery),
              u"select=processing_status&id=eq.6f1c2a3b-4d5e-4f60-8a1b-2c3d4e5f6a7b&limit=1"_s);

    // A row without a status does exist, so it must not look like a missing one; it is reported as
    // "processing".
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, Json::parse(R"([{"processing_status":null}])")));
    EXPECT_EQ(runTask(steps.entryStatus(entryId)), u"processing"_s);
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, Json::parse(R"([{"processing_status":"completed"}])")));
    EXPECT_EQ(runTask(steps.entryStatus(entryId)), u"completed"_s);
    // An error has to be thrown rather than returned as no value, or a caller would take an
    // unreachable server for a missing row.
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(500, {{"message", "down"}}));
    EXPECT_TRUE(errorOf<BackendError>(steps.entryStatus(entryId)));
}

TEST_F(CaptureUploadStepsTest, AudioStepNeedsASignedInUserAndUsesUpperCaseNames)
{
    const QString audio = writeAudio();
    const auto signedOut = errorOf<VoiceEntryUploadError>(steps.uploadAudio(audio, entryId));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->kind(), VoiceEntryUploadErrorKind::notAuthenticated);
    // The missing session is noticed before anything is sent.
    EXPECT_TRUE(backend.requests().isEmpty());

    signIn();
    const QByteArray objectPath = "/storage/v1/object/journal-recordings/" + upperId + "/6F1C2A3B-4D5E-4F60-8A1B-2C3D4E5F6A7B.m4a";
    backend.on("POST", "/storage/v1/object/list/journal-recordings", ScriptedReply::json(200, Json::array()));
    backend.on("POST", objectPath, ScriptedReply::json(200, {{"Key", "x"}}));
    EXPECT_EQ(runTask(steps.uploadAudio(audio, entryId)),
              QString::fromLatin1(upperId) + u"/6F1C2A3B-4D5E-4F60-8A1B-2C3D4E5F6A7B.m4a"_s);
    const QList<RecordedRequest> uploads = backend.requestsTo("POST", objectPath);
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].body, "m4a-bytes");
    EXPECT_EQ(uploads[0].header("Content-Type"), "audio/m4a");
    // Lets a repeated upload replace the object of the same name, which a retry after an
    // interrupted attempt depends on.
    EXPECT_EQ(uploads[0].header("x-upsert"), "true");
    EXPECT_EQ(uploads[0].header("cache-control"), "max-age=3600");
}

TEST_F(CaptureUploadStepsTest, InsertStepSendsTheProcessingRow)
{
    // Without a signed-in user there is no user_id to put in the row, so the step fails; the
    // single insert counted below shows that this call sent none.
    EXPECT_TRUE(errorOf<VoiceEntryUploadError>(steps.insertRow(insert())));
    signIn();
    // Moves the clock off its full second, so that updated_at, which ends in 00.005Z, is seen to
    // come from the clock while timestamp and created_at come from recordedAt.
    clock.advance(std::chrono::milliseconds(5));
    backend.on("POST", "/rest/v1/journal_entries", ScriptedReply{201, {}});
    PendingCaptureInsert filed = insert();
    filed.projectId = projectId;
    filed.themeId = themeId;
    filed.sourceType = EntrySourceType::meeting;
    // Metadata given by the caller has to survive: its "meeting" part is expected next to the
    // capture_origin, tz and captured_at that the step adds.
    filed.metadata = Json::parse(R"({"meeting":{"capture_mode":"local","duration_seconds":1}})");
    filed.sourceImageURL = u"https://example.com/a.jpg"_s;
    runTask(steps.insertRow(filed));

    ASSERT_EQ(inserts().size(), 1);
    const RecordedRequest request = inserts()[0];
    EXPECT_TRUE(request.header("Prefer").contains("return=minimal"));
    // The zone depends on the machine that runs the test, so it is read here and put into the
    // expected row in place of the empty tz.
    const std::string tz = QTimeZone::systemTimeZone().id().toStdString();
    Json expected = Json::parse(R"({"id":"6f1c2a3b-4d5e-4f60-8a1b-2c3d4e5f6a7b","user_id":"2b5a1c9e-0000-4000-8000-0000000000ab",
        "project_id":"aaaaaaaa-0000-4000-8000-000000000001","theme_id":"bbbbbbbb-0000-4000-8000-000000000002",
        "raw_content":"🎤 Processing voice note...","all_raw_content":["🎤 Processing voice note..."],
        "extracted_insights":[],"generated_tasks":[],"tags":[],"chat_history":[],"conversation_messages":[],
        "timestamp":"2025-03-04T09:15:27.431Z","created_at":"2025-03-04T09:15:27.431Z","updated_at":"2026-01-05T09:00:00.005Z",
        "audio_url":"2B5A1C9E-0000-4000-8000-0000000000AB/6F1C2A3B-4D5E-4F60-8A1B-2C3D4E5F6A7B.m4a","audio_duration":12.5,
        "processing_status":"processing","source_type":"meeting",
        "metadata":{"meeting":{"capture_mode":"local","duration_seconds":1},"capture_origin":"mic","tz":"","captured_at":"2025-03-04T09:15:27.431Z"},
        "source_image_url":"https://example.com/a.jpg"})");
    expected["metadata"]["tz"] = tz;
    // Compares the whole body, so a key too many fails just as a missing one does.
    EXPECT_EQ(request.json(), expected);
}

TEST_F(CaptureUploadStepsTest, InsertStepRulesForExistingRowsAndMissingProjects)
{
    signIn();
    struct Case
    {
        const char *name;
        std::optional<QUuid> project;
        std::optional<QUuid> theme;
        QList<ScriptedReply> replies;
        int expectedInserts;
        bool succeeds;
    };
    // The codes are PostgreSQL's. 23505, a duplicate key, means the row is already there and
    // counts as success. 23503, a broken foreign key, makes the step send the row once more
    // without project and folder, but only if one of them was set; otherwise the second row would
    // equal the first. 42501, a lack of rights, fails at once, and also fails when it answers the
    // second attempt.
    const std::vector<Case> cases = {
        {"row exists", std::nullopt, std::nullopt, {refusal("23505")}, 1, true},
        {"project gone", projectId, themeId, {refusal("23503"), ScriptedReply{201, {}}}, 2, true},
        {"project gone, then row exists", projectId, std::nullopt, {refusal("23503"), refusal("23505")}, 2, true},
        {"project gone, then refused", projectId, std::nullopt, {refusal("23503"), refusal("42501")}, 2, false},
        {"folder only, gone", std::nullopt, themeId, {refusal("23503"), ScriptedReply{201, {}}}, 2, true},
        {"nothing filed, foreign key", std::nullopt, std::nullopt, {refusal("23503")}, 1, false},
        {"other refusal", projectId, std::nullopt, {refusal("42501")}, 1, false},
    };
    for (const Case &c : cases) {
        // Without this the inserts of earlier cases would be counted again: the second case would
        // find 3 instead of 2.
        backend.clearRequests();
        int index = 0;
        const QList<ScriptedReply> replies = c.replies;
        // Past the end of the list the last reply is repeated, so an unexpected extra insert shows
        // up as a wrong count and not as an index out of range. The handler refers to this round's
        // index; the next round replaces it before using its own.
        backend.on("POST", "/rest/v1/journal_entries",
                   [&index, replies](const RecordedRequest &) { return replies.at(std::min<int>(index++, replies.size() - 1)); });
        PendingCaptureInsert row = insert();
        row.projectId = c.project;
        row.themeId = c.theme;
        bool succeeded = true;
        // Only BackendError counts as a refusal; another exception leaves the loop and fails the
        // test.
        try {
            runTask(steps.insertRow(row));
        } catch (const BackendError &) {
            succeeded = false;
        }
        EXPECT_EQ(succeeded, c.succeeds) << c.name;
        // An ASSERT, because the lines after it index into the list.
        ASSERT_EQ(inserts().size(), c.expectedInserts) << c.name;
        // A folder is sent only together with its project. In the "folder only, gone" case it is
        // missing from the first request already, and two inserts are still expected.
        EXPECT_FALSE(inserts()[0].json().contains("theme_id") && !c.project) << c.name;
        if (c.expectedInserts == 2) {
            EXPECT_FALSE(inserts()[1].json().contains("project_id")) << c.name;
            EXPECT_FALSE(inserts()[1].json().contains("theme_id")) << c.name;
        }
    }
}

TEST_F(CaptureUploadStepsTest, TranscriptionStepAsksInTheBackground)
{
    // An answer without "accepted" passes as success; only an explicit false or a malformed answer
    // fails.
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, Json::object()));
    runTask(steps.requestTranscription(u"U/ID.m4a"_s, entryId));
    // With no profile set, the request has no language_hint key at all.
    EXPECT_EQ(backend.requests().last().json(),
              Json::parse(R"({"storage_path":"U/ID.m4a","entry_id":"6f1c2a3b-4d5e-4f60-8a1b-2c3d4e5f6a7b","async":true})"));

    // The language now comes from the profile held by the service, not from an argument of the
    // step.
    UserProfile profile;
    profile.primaryRecordingLanguage = u"de"_s;
    service.setUserProfile(profile);
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, {{"accepted", true}}));
    runTask(steps.requestTranscription(u"U/ID.m4a"_s, entryId));
    EXPECT_EQ(backend.requests().last().json()["language_hint"], "de");

    // A request the server says it did not accept is a failed step, never a success.
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, {{"accepted", false}}));
    EXPECT_TRUE(errorOf<TranscriptionRefusedError>(steps.requestTranscription(u"U/ID.m4a"_s, entryId)));

    // An empty body, a body that is not JSON, an error status, and an "accepted" of the wrong
    // type.
    for (const ScriptedReply &bad : {ScriptedReply{200, {}}, ScriptedReply{200, "not json"},
                                     ScriptedReply::json(500, {{"error", "boom"}}),
                                     ScriptedReply::json(200, {{"accepted", "yes"}})}) {
        backend.on("POST", "/functions/v1/transcribe-audio", bad);
        bool failed = false;
        try {
            runTask(steps.requestTranscription(u"U/ID.m4a"_s, entryId));
        } catch (const std::exception &) {
            // The errors differ in type from reply to reply, so the test catches their common base
            // and checks only that the step failed.
            failed = true;
        }
        EXPECT_TRUE(failed) << bad.body.toStdString();
    }
}

TEST_F(CaptureUploadStepsTest, TranscriptionAnswerModes)
{
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, {{"text", "  hello there \n"}}));
    // The last argument chooses the mode and goes out as "async". With false the call waits for
    // the transcript and returns it trimmed.
    EXPECT_EQ(runTask(voice.requestTranscription(u"p"_s, entryId, std::nullopt, false)), u"hello there"_s);
    EXPECT_EQ(backend.requests().last().json()["async"], false);

    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, {{"text", " \n "}}));
    // In background mode a blank transcript is an empty string, which is not the same as no value;
    // the same answer is an error in direct mode just below.
    EXPECT_EQ(runTask(voice.requestTranscription(u"p"_s, entryId, std::nullopt, true)), QString());
    const auto empty = errorOf<VoiceEntryUploadError>(voice.requestTranscription(u"p"_s, entryId, std::nullopt, false));
    ASSERT_TRUE(empty);
    EXPECT_EQ(QString::fromUtf8(empty->what()), u"Transcription returned empty text."_s);

    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, {{"text", nullptr}, {"accepted", true}}));
    // With a null text the background mode returns no value, since the transcript is still to
    // come, while the direct mode has nothing to return and fails.
    EXPECT_FALSE(runTask(voice.requestTranscription(u"p"_s, entryId, std::nullopt, true)));
    EXPECT_TRUE(errorOf<VoiceEntryUploadError>(voice.requestTranscription(u"p"_s, entryId, std::nullopt, false)));

    // With a hint all four keys go out; a mistyped "accepted" or an error status passes the client's error on.
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, {{"text", "hi"}, {"accepted", "yes"}}));
    // A usable text does not excuse a mistyped "accepted": the whole answer is rejected.
    EXPECT_TRUE(errorOf<JsonDecodingError>(voice.requestTranscription(u"p"_s, entryId, u"de"_s, false)));
    EXPECT_EQ(backend.requests().last().json(),
              Json::parse(R"({"storage_path":"p","entry_id":"6f1c2a3b-4d5e-4f60-8a1b-2c3d4e5f6a7b","language_hint":"de","async":false})"));
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(500, {{"error", "boom"}}));
    EXPECT_TRUE(errorOf<BackendError>(voice.requestTranscription(u"p"_s, entryId, std::nullopt, false)));
}

TEST_F(CaptureUploadStepsTest, OneShotUploadMakesANoteInOnePass)
{
    const QString audio = writeAudio();
    // The audio exists here, so the missing session is the only thing that can fail. The next call
    // is signed in but names a missing file, which gives the other kind.
    EXPECT_EQ(errorOf<VoiceEntryUploadError>(voice.upload(audio, 3, u"p"_s, std::nullopt, std::nullopt,
                                                          EntrySourceType::voice, std::nullopt, std::nullopt,
                                                          std::nullopt, true, CaptureOrigin::mic))
                  ->kind(),
              VoiceEntryUploadErrorKind::notAuthenticated);
    signIn();
    EXPECT_EQ(errorOf<VoiceEntryUploadError>(voice.upload(folder.filePath(u"gone.m4a"_s), 3, u"p"_s, std::nullopt,
                                                          std::nullopt, EntrySourceType::voice, std::nullopt,
                                                          std::nullopt, std::nullopt, true, CaptureOrigin::mic))
                  ->kind(),
              VoiceEntryUploadErrorKind::fileMissing);

    backend.on("POST", "/storage/v1/object/list/journal-recordings", ScriptedReply::json(200, Json::array()));
    backend.on("POST", "/rest/v1/journal_entries", ScriptedReply{201, {}});
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, {{"text", " \n"}}));
    const QUuid newId = oneShotId;
    // No entry id is passed to the next upload, so the object is named after the id from the
    // source, in upper case.
    const QByteArray objectPath = "/storage/v1/object/journal-recordings/" + upperId + "/" + upperText(newId).toLatin1() + ".m4a";
    backend.on("POST", objectPath, ScriptedReply::json(200, {{"Key", "x"}}));

    // Direct mode with a blank transcript fails although audio and row exist.
    EXPECT_TRUE(errorOf<VoiceEntryUploadError>(voice.upload(audio, 3, u"p"_s, std::nullopt, themeId,
                                                            EntrySourceType::voice, std::nullopt, std::nullopt,
                                                            std::nullopt, false, CaptureOrigin::mic)));
    // The failure came from the last step, so the row had already been sent, and just once.
    ASSERT_EQ(inserts().size(), 1);
    const Json row = inserts()[0].json();
    EXPECT_EQ(row["id"], lowerText(newId).toStdString());
    // The folder was passed without a project and is therefore dropped, by the same rule as in
    // insertRow.
    EXPECT_FALSE(row.contains("theme_id"));
    EXPECT_EQ(row["audio_url"], (QString::fromLatin1(upperId) + u"/"_s + upperText(newId) + u".m4a"_s).toStdString());
    EXPECT_EQ(backend.requests().last().json()["entry_id"], lowerText(newId).toStdString());

    // From here on the answer has neither text nor "accepted", which background mode takes as
    // under way.
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, Json::object()));
    backend.on("POST", "/storage/v1/object/journal-recordings/" + upperId + "/6F1C2A3B-4D5E-4F60-8A1B-2C3D4E5F6A7B.m4a",
               ScriptedReply::json(200, {{"Key", "x"}}));
    const VoiceEntryUploader::UploadResult result =
        runTask(voice.upload(audio, 3, u"p"_s, std::nullopt, std::nullopt, EntrySourceType::voice, std::nullopt,
                             entryId, std::nullopt, true, CaptureOrigin::mic));
    // An id given by the caller is used as it is, both in the object name and in the result.
    EXPECT_EQ(result.entryId, entryId);
    EXPECT_FALSE(result.transcription);
}

TEST(VoiceUploadFailureTest, KindsAndSentences)
{
    const auto timedOut = std::make_exception_ptr(BackendError(BackendErrorKind::timeout, u"t"_s));
    const auto noHost = std::make_exception_ptr(BackendError(BackendErrorKind::unreachable, u"host not found"_s));
    // This error and the next share the kind http, so only the wording of their messages can tell
    // "auth" from "storage_conflict".
    const auto jwt = std::make_exception_ptr(BackendError(BackendErrorKind::http, u"JWT expired"_s));
    const auto duplicate = std::make_exception_ptr(
        BackendError(BackendErrorKind::http, u"duplicate key value violates unique constraint"_s));
    const auto other = std::make_exception_ptr(QuorvelError(u"boom"_s));
    EXPECT_EQ(VoiceUploadFailure::kind(timedOut, true), u"timeout"_s);
    EXPECT_EQ(VoiceUploadFailure::kind(noHost, false), u"network"_s);
    EXPECT_EQ(VoiceUploadFailure::kind(jwt, true), u"auth"_s);
    EXPECT_EQ(VoiceUploadFailure::kind(duplicate, false), u"storage_conflict"_s);
    // The flag matters only when the error itself tells nothing: the same error is "upload" with
    // true and "processing" with false, while the four above keep their own kind.
    EXPECT_EQ(VoiceUploadFailure::kind(other, true), u"upload"_s);
    EXPECT_EQ(VoiceUploadFailure::kind(other, false), u"processing"_s);

    const QDateTime now(QDate(2025, 3, 4), QTime(9, 15, 27, 431), Qt::UTC);
    // The third attempt of three reaches the limit, so the sentence asks for a tap instead of
    // promising a retry, although the next flag says the audio is already up. The time is cut to
    // whole seconds: 27.431 becomes 27Z.
    EXPECT_EQ(VoiceUploadFailure::describe(other, true, true, 3, 3, now),
              (EntryProcessingError{u"upload"_s,
                                    u"Upload failed 3 times. Your recording is still safe on this device — tap to retry."_s,
                                    u"2025-03-04T09:15:27Z"_s}));
    // With the first flag false the number of attempts plays no part; 9 of 3 gives the plain
    // processing sentence.
    EXPECT_EQ(VoiceUploadFailure::describe(other, false, true, 9, 3, now).message, u"Processing failed. Tap to retry."_s);
    // Below the limit the second flag chooses the sentence: true says that the audio has arrived,
    // false that the server could not be reached.
    EXPECT_EQ(VoiceUploadFailure::describe(other, true, true, 1, 3, now).message,
              u"Your audio is safely uploaded — finishing the entry. This will retry automatically."_s);
    EXPECT_EQ(VoiceUploadFailure::describe(other, true, false, 1, 3, now).message,
              u"Couldn't reach the server. Your recording is saved on this device and will retry automatically."_s);
}

TEST_F(CaptureUploadStepsTest, AWholeAttemptOnTheWire)
{
    signIn();
    const PendingCaptureStore store(folder.filePath(u"pending"_s));
    // The last argument makes the signed-in user the owner of the record, and the recovered origin
    // is what shows up as "imported" in the row below.
    const PendingCapture capture(entryId, PendingCapture::Kind::voiceNote, QString(), 4.5,
                                 QDateTime(QDate(2025, 3, 4), QTime(9, 15, 27), Qt::UTC), std::nullopt, std::nullopt,
                                 u"🎤 Processing voice note..."_s, std::nullopt, std::nullopt,
                                 PendingCapture::Origin::recovered, PendingCapture::Status::waiting(),
                                 QUuid::fromString(QString::fromLatin1(upperId)));
    // adopt returns the record as it was stored, and that one is passed to the uploader instead of
    // the local capture.
    const PendingCapture stored = runTask(store.adopt(writeAudio(), capture));
    const QByteArray objectPath = "/storage/v1/object/journal-recordings/" + upperId + "/6F1C2A3B-4D5E-4F60-8A1B-2C3D4E5F6A7B.m4a";
    backend.on("GET", "/rest/v1/journal_entries", ScriptedReply::json(200, Json::array()));
    backend.on("POST", "/storage/v1/object/list/journal-recordings", ScriptedReply::json(200, Json::array()));
    backend.on("POST", objectPath, ScriptedReply::json(200, {{"Key", "x"}}));
    backend.on("POST", "/rest/v1/journal_entries", ScriptedReply{201, {}});
    backend.on("POST", "/functions/v1/transcribe-audio", ScriptedReply::json(200, {{"accepted", true}}));

    PendingCaptureUploader uploader(store, steps, clock);
    EXPECT_EQ(runTask(uploader.run(stored)), PendingCaptureUploader::Outcome::uploaded());
    QList<QByteArray> trail;
    for (const RecordedRequest &request : backend.requests())
        trail.append(request.method + ' ' + request.path);
    // The order matters: audio goes up before the row that names it, and the row goes in before
    // transcription is asked for. The folder is listed twice, before the upload and again before
    // the insert.
    EXPECT_EQ(trail, (QList<QByteArray>{"GET /rest/v1/journal_entries", "POST /storage/v1/object/list/journal-recordings",
                                        "POST " + objectPath, "POST /storage/v1/object/list/journal-recordings",
                                        "POST /rest/v1/journal_entries", "POST /functions/v1/transcribe-audio"}));
    const Json row = inserts()[0].json();
    // The time has no milliseconds here, yet they are written out as .000, so the format stays the
    // same for every row.
    EXPECT_EQ(row["timestamp"], "2025-03-04T09:15:27.000Z");
    EXPECT_EQ(row["metadata"]["capture_origin"], "imported");
    EXPECT_EQ(row["audio_url"], (QString::fromLatin1(upperId) + u"/6F1C2A3B-4D5E-4F60-8A1B-2C3D4E5F6A7B.m4a"_s).toStdString());
    // Transcription has to be asked for the very path that the row names, or it would work on
    // another object.
    EXPECT_EQ(backend.requests().last().json()["storage_path"], row["audio_url"]);
    // The record is removed once the attempt has succeeded, so a later run does not send the note
    // again.
    EXPECT_TRUE(store.all().isEmpty());
}
