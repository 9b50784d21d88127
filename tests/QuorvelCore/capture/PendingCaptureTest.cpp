/*
 * Checks the data rules around uploading a capture: how its record is written and read as JSON,
 * which metadata goes with it, how failures are sorted, and how long to wait before a retry. The
 * record tests share one set of date options and start from a small valid record, which they
 * extend or damage. Later tests cover the metadata seed sent with an entry and a further upload
 * record with its own JSON form. Several compare dumped JSON text, so key order and number format
 * count as well as values.
 */
#include "backend/BackendError.h"
#include "capture/CaptureMetadata.h"
#include "capture/CaptureUploadFailure.h"
#include "capture/SupabaseCaptureUploadBackend.h"
#include "capture/PendingCapture.h"
#include "capture/PendingVoiceUpload.h"
#include "gateway/VoiceEntryUploadError.h"
#include "meetings/CalendarConnection.h"
#include "meetings/EntryMetadataSeed.h"
#include "support/CoreJsonCoders.h"

#include <QtCore/QTimeZone>
#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// Used for both writing and reading, so the two agree on the date form. It holds whole seconds:
// writing drops the fraction and reading refuses one.
const JsonOptions storeOptions = JsonOptions::withDates(PendingCaptureStoreCoders::dates());
// Lower case here, upper case in the JSON. QUuid compares by value, so the two forms are the same
// id.
const QUuid captureId = QUuid(u"6f1c2a3b-4d5e-4f60-8a1b-2c3d4e5f6a7b"_s);

// The optional members are left unset. The 750 ms are there on purpose, to show what writing
// drops; a test that wants an exact round trip must set a date in whole seconds first.
PendingCapture bareCapture()
{
    return PendingCapture(captureId, PendingCapture::Kind::voiceNote, u"x.m4a"_s, 12.5,
                          QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0, 750), Qt::UTC), std::nullopt, std::nullopt,
                          u"🎤 Processing voice note..."_s, std::nullopt, std::nullopt,
                          PendingCapture::Origin::uploadFailed, PendingCapture::Status::waiting(), std::nullopt);
}

// Exactly the eleven required keys, so taking one away must make the record unreadable. Each call
// returns a new value that the caller may change.
Json minimalJson()
{
    return Json::parse(R"({"id":"6F1C2A3B-4D5E-4F60-8A1B-2C3D4E5F6A7B","kind":"voiceNote","audioFileName":"a.m4a",
        "durationSeconds":1.5,"recordedAt":"2025-03-01T09:30:00Z","placeholderContent":"p","origin":"recovered",
        "status":{"waiting":{}},"rowInserted":false,"transcriptionRequested":false,"attempts":0})");
}

} // namespace

TEST(PendingCaptureTest, BareRecordWritesOnlyRequiredKeysAndLosesSubSeconds)
{
    const PendingCapture capture = bareCapture();
    const Json json = capture.toJson(storeOptions);
    // Collected in document order, so the comparison covers the order of keys and also shows that
    // unset members are left out and not written as null.
    std::vector<std::string> keys;
    for (auto &[key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "kind", "audioFileName", "durationSeconds", "recordedAt",
                                              "placeholderContent", "origin", "status", "rowInserted",
                                              "transcriptionRequested", "attempts"}));
    EXPECT_EQ(json["id"], "6F1C2A3B-4D5E-4F60-8A1B-2C3D4E5F6A7B");
    EXPECT_EQ(json["recordedAt"], "2025-03-01T09:30:00Z");
    EXPECT_EQ(json["status"].dump(), R"({"waiting":{}})");

    // The only difference after a round trip is the time: 09:30:00.750 comes back as 09:30:00.
    PendingCapture expected = capture;
    expected.recordedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    EXPECT_EQ(PendingCapture::fromJson(json, storeOptions), expected);
    // Shows that comparing captures takes milliseconds into account, so the equality above is a
    // real check.
    EXPECT_NE(PendingCapture::fromJson(json, storeOptions), capture);
}

TEST(PendingCaptureTest, FullRecordRoundTrips)
{
    PendingCapture capture = bareCapture();
    // Replaces the time with 750 ms from the bare capture, which would not survive writing and
    // would break the comparison at the end.
    capture.recordedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    capture.kind = PendingCapture::Kind::meeting;
    capture.projectId = QUuid::createUuid();
    capture.themeId = QUuid::createUuid();
    capture.metadata = Json::parse(R"({"meeting":{"capture_mode":"local","duration_seconds":1}})");
    capture.sourceImageURL = u"https://example.com/a.jpg"_s;
    capture.origin = PendingCapture::Origin::recovered;
    capture.status = PendingCapture::Status::unrecoverable(u"Can't be recovered."_s);
    capture.uploadedPath = u"U/ID.m4a"_s;
    capture.rowInserted = true;
    capture.transcriptionRequested = true;
    capture.attempts = 3;
    capture.lastError = u"offline"_s;
    capture.lastErrorIsConnectivity = false;
    capture.nextAttemptAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    capture.userId = QUuid::createUuid();
    const Json json = capture.toJson(storeOptions);
    EXPECT_EQ(json["status"].dump(), R"({"unrecoverable":{"reason":"Can't be recovered."}})");
    // A stored false is written out. It differs from an unset value, for which the key is missing.
    EXPECT_EQ(json["lastErrorIsConnectivity"], false);
    EXPECT_EQ(PendingCapture::fromJson(json, storeOptions), capture);
    // Both captures have the audio name x.m4a yet give different origins, so the answer comes from
    // other fields of the record.
    EXPECT_EQ(capture.captureOrigin(), CaptureOrigin::imported);
    EXPECT_EQ(bareCapture().captureOrigin(), CaptureOrigin::mic);
}

TEST(PendingCaptureTest, ReadingRules)
{
    // The change is applied to a new minimal record, and readable says whether fromJson must then
    // accept it.
    struct Case
    {
        const char *name;
        std::function<void(Json &)> change;
        bool readable;
    };
    // The status is an object whose key names the case. Exactly one known case must be present:
    // "waiting" beside an unknown "other" passes, "waiting" beside "awaitingConfirmation" fails,
    // and so does an empty object. The payload must be an object; extra members in it are ignored,
    // but "unrecoverable" needs its reason. Enum texts are case-sensitive, and numbers are not
    // read from strings.
    const std::vector<Case> cases = {
        {"minimal", [](Json &) {}, true},
        {"null metadata and optionals", [](Json &j) { j["metadata"] = nullptr; j["userId"] = nullptr; j["nextAttemptAt"] = nullptr; }, true},
        {"lower-case id", [](Json &j) { j["id"] = "6f1c2a3b-4d5e-4f60-8a1b-2c3d4e5f6a7b"; }, true},
        {"unknown keys", [](Json &j) { j["extra"] = 1; j["status"] = Json::parse(R"({"waiting":{},"other":1})"); }, true},
        {"awaiting", [](Json &j) { j["status"] = Json::parse(R"({"awaitingConfirmation":{"x":1}})"); }, true},
        {"two status cases", [](Json &j) { j["status"] = Json::parse(R"({"waiting":{},"awaitingConfirmation":{}})"); }, false},
        {"empty status", [](Json &j) { j["status"] = Json::object(); }, false},
        {"reason missing", [](Json &j) { j["status"] = Json::parse(R"({"unrecoverable":{}})"); }, false},
        {"status payload not an object", [](Json &j) { j["status"] = Json::parse(R"({"waiting":true})"); }, false},
        {"capitalised kind", [](Json &j) { j["kind"] = "VoiceNote"; }, false},
        {"unknown origin", [](Json &j) { j["origin"] = "watch"; }, false},
        {"missing attempts", [](Json &j) { j.erase("attempts"); }, false},
        {"attempts as text", [](Json &j) { j["attempts"] = "1"; }, false},
        {"fractional date", [](Json &j) { j["recordedAt"] = "2025-03-01T09:30:00.5Z"; }, false},
    };
    for (const Case &c : cases) {
        Json json = minimalJson();
        c.change(json);
        bool read = true;
        // Just the decoding error counts as unreadable. An exception of another type leaves the
        // loop and fails the test.
        try {
            (void)PendingCapture::fromJson(json, storeOptions);
        } catch (const JsonDecodingError &) {
            read = false;
        }
        EXPECT_EQ(read, c.readable) << c.name;
    }

    Json twoCases = minimalJson();
    // Both cases are valid by themselves, so it is their number that is refused; the error's kind
    // and text are checked too.
    twoCases["status"] = Json::parse(R"({"waiting":{},"unrecoverable":{"reason":"r"}})");
    try {
        (void)PendingCapture::fromJson(twoCases, storeOptions);
        // Reached when nothing was thrown; without it the test would pass although the record had
        // been accepted.
        FAIL();
    } catch (const JsonDecodingError &error) {
        EXPECT_EQ(error.kind(), JsonDecodingError::Kind::typeMismatch);
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(u"Invalid number of keys found, expected one."_s));
    }
    Json nullMetadata = minimalJson();
    // A JSON null reads as no metadata at all, not as metadata holding null.
    nullMetadata["metadata"] = nullptr;
    EXPECT_FALSE(PendingCapture::fromJson(nullMetadata, storeOptions).metadata);
    EXPECT_FALSE(PendingCapture::fromJson(minimalJson(), storeOptions).lastErrorIsConnectivity);
}

TEST(PendingCaptureTest, NonFiniteDurationCannotBeWritten)
{
    PendingCapture capture = bareCapture();
    // JSON has no number for NaN, so writing throws and no damaged record is produced.
    capture.durationSeconds = std::nan("");
    EXPECT_THROW((void)capture.toJson(storeOptions), QuorvelError);
}

TEST(CaptureMetadataTest, MergeRules)
{
    // The milliseconds matter here: captured_at keeps them, unlike recordedAt in the stored
    // record.
    const QDateTime at(QDate(2025, 3, 4), QTime(9, 15, 27, 431), Qt::UTC);
    // The zone is passed in, so the result does not depend on the machine. It appears by name in
    // tz, while captured_at stays in UTC.
    const QTimeZone paris("Europe/Paris");

    const Json fresh = *CaptureMetadata::merged(std::nullopt, CaptureOrigin::mic, at, paris);
    EXPECT_EQ(fresh.dump(), R"({"capture_origin":"mic","tz":"Europe/Paris","captured_at":"2025-03-04T09:15:27.431Z"})");
    // JSON null is treated like missing metadata and gives the same new object.
    EXPECT_EQ(CaptureMetadata::merged(Json(nullptr), CaptureOrigin::mic, at, paris)->dump(), fresh.dump());

    // An origin already present wins over mic, so "watch" stays, but imported replaces it. Other
    // members, such as the nested meeting, are kept, and tz is added.
    const Json watch = Json::parse(R"({"capture_origin":"watch","meeting":{"capture_mode":"local"}})");
    const Json kept = *CaptureMetadata::merged(watch, CaptureOrigin::mic, at, paris);
    EXPECT_EQ(kept["capture_origin"], "watch");
    EXPECT_EQ(kept["meeting"]["capture_mode"], "local");
    EXPECT_EQ(kept["tz"], "Europe/Paris");
    EXPECT_EQ(CaptureMetadata::merged(watch, CaptureOrigin::imported, at, paris)->at("capture_origin"), "imported");

    // Text or an array has no place for the extra keys, so such metadata comes back unchanged.
    EXPECT_EQ(*CaptureMetadata::merged(Json("text"), CaptureOrigin::imported, at, paris), Json("text"));
    EXPECT_EQ(*CaptureMetadata::merged(Json::array({1}), CaptureOrigin::mic, at, paris), Json::array({1}));
}

TEST(CaptureMetadataTest, OriginsWatchTimeAndSilence)
{
    // The origin is taken from the file name: imported_audio_ means imported, while a recording_
    // name or no path at all means mic.
    EXPECT_EQ(CaptureOriginRules::forLocalAudioFile(u"/a/imported_audio_1700000000.m4a"_s), CaptureOrigin::imported);
    EXPECT_EQ(CaptureOriginRules::forLocalAudioFile(u"/a/recording_1700000000123.m4a"_s), CaptureOrigin::mic);
    EXPECT_EQ(CaptureOriginRules::forLocalAudioFile(std::nullopt), CaptureOrigin::mic);
    EXPECT_EQ(parseCaptureOrigin(u"watch"), CaptureOrigin::watch);
    // Names are matched with their case, so "Mic" is unknown.
    EXPECT_FALSE(parseCaptureOrigin(u"Mic"));

    const QDateTime now(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC);
    // A time later than now is cut back to now: 11:00 against 10:00 gives 10:00. An earlier time,
    // 09:00, is kept as it is.
    EXPECT_EQ(CaptureMetadata::watchCapturedAt(u"2025-03-04T11:00:00Z"_s, now), now);
    EXPECT_EQ(CaptureMetadata::watchCapturedAt(u"2025-03-04T09:00:00Z"_s, now), QDateTime(QDate(2025, 3, 4), QTime(9, 0), Qt::UTC));
    // Fractional seconds are not accepted in this text, and the result is empty instead of
    // rounded.
    EXPECT_FALSE(CaptureMetadata::watchCapturedAt(u"2025-03-04T09:00:00.5Z"_s, now));
    EXPECT_FALSE(CaptureMetadata::watchCapturedAt(std::nullopt, now));
}

TEST(CaptureUploadFailureTest, ClassifiesAndSpotsLostConnections)
{
    // Failures travel as exception_ptr, which keeps the concrete type; the type and its kind
    // decide the outcome, not the message.
    const auto fileMissing = std::make_exception_ptr(VoiceEntryUploadError(VoiceEntryUploadErrorKind::fileMissing));
    const auto signedOut = std::make_exception_ptr(VoiceEntryUploadError(VoiceEntryUploadErrorKind::notAuthenticated));
    const auto timedOut = std::make_exception_ptr(BackendError(BackendErrorKind::timeout, u"timed out"_s));
    const auto badReply = std::make_exception_ptr(BackendError(BackendErrorKind::decoding, u"bad reply"_s));

    // The outer parentheses are needed because the preprocessor would take the comma inside the
    // braces as separating macro arguments.
    EXPECT_EQ(CaptureUploadFailure::classify(fileMissing),
              (CaptureUploadFailure{CaptureUploadFailure::Case::unrecoverable, u"The recording file is missing."_s}));
    EXPECT_EQ(CaptureUploadFailure::classify(signedOut),
              (CaptureUploadFailure{CaptureUploadFailure::Case::transient, u"Sign in to save voice entries."_s}));
    EXPECT_EQ(CaptureUploadFailure::classify(badReply).kind, CaptureUploadFailure::Case::transient);
    // Only a refusal the backend raises as such waits for the user; a server function's error status is retried.
    EXPECT_EQ(CaptureUploadFailure::classify(std::make_exception_ptr(CaptureUploadRefusal(u"turned down"_s))),
              (CaptureUploadFailure{CaptureUploadFailure::Case::refused, u"turned down"_s}));
    EXPECT_EQ(CaptureUploadFailure::classify(std::make_exception_ptr(BackendError::functionsHttp(422, "{}"))).kind,
              CaptureUploadFailure::Case::transient);
    // In spite of its name this error is retried and does not become the refused case.
    EXPECT_EQ(CaptureUploadFailure::classify(std::make_exception_ptr(TranscriptionRefusedError())).kind,
              CaptureUploadFailure::Case::transient);
    // The text is the same on both sides, so this shows that the case takes part in the
    // comparison.
    EXPECT_NE((CaptureUploadFailure{CaptureUploadFailure::Case::transient, u"a"_s}),
              (CaptureUploadFailure{CaptureUploadFailure::Case::unrecoverable, u"a"_s}));

    // This asks a narrower question than classify: was the connection lost? A bad reply and a
    // missing sign-in are both classified as transient above, yet neither is a connection failure,
    // and nor is a cancelled request.
    EXPECT_TRUE(CaptureUploadFailure::isTransient(timedOut));
    EXPECT_FALSE(CaptureUploadFailure::isTransient(badReply));
    EXPECT_FALSE(CaptureUploadFailure::isTransient(signedOut));
    EXPECT_FALSE(CaptureUploadFailure::isTransient(
        std::make_exception_ptr(BackendError(BackendErrorKind::cancelled, u"cancelled"_s))));

    // One level of wrapping counts, two do not.
    std::exception_ptr oneLevel;
    // Ends up as "outer" around "storage failed" around the unreachable error, so the backend
    // error sits one step deeper than in oneLevel.
    std::exception_ptr twoLevels;
    try {
        try {
            throw BackendError(BackendErrorKind::unreachable, u"offline"_s);
        } catch (...) {
            // throw_with_nested attaches the exception being handled, so it has to be called
            // inside the catch block; elsewhere there would be nothing to attach.
            std::throw_with_nested(std::runtime_error("storage failed"));
        }
    } catch (...) {
        // The pointer keeps the exception and the one nested in it alive after the handler ends.
        oneLevel = std::current_exception();
    }
    try {
        try {
            // Makes the first wrapped error the current exception again, so that the next throw
            // can wrap it once more.
            std::rethrow_exception(oneLevel);
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (...) {
        twoLevels = std::current_exception();
    }
    EXPECT_TRUE(CaptureUploadFailure::isTransient(oneLevel));
    EXPECT_FALSE(CaptureUploadFailure::isTransient(twoLevels));
}

TEST(UploadRetryScheduleTest, BacksOffInFourSteps)
{
    // The steps are 60, 300, 900 and 3600. Counts below one, even negative ones, use the first
    // step, and from four on the delay stays at 3600, so 100 attempts wait no longer than 4.
    const std::vector<std::pair<qint64, double>> table = {{-1, 60}, {0, 60}, {1, 60}, {2, 300}, {3, 900}, {4, 3600}, {100, 3600}};
    for (const auto &[attempts, delay] : table)
        EXPECT_EQ(UploadRetrySchedule::delay(attempts), delay) << attempts;
}

TEST(EntryMetadataSeedTest, EncodesOnlyWhatIsPresent)
{
    const MeetingCaptureContext empty;
    // An empty context still writes the mode and the duration. The duration is a floating-point
    // value, so the 1 passed in appears as 1.0.
    EXPECT_EQ(empty.metadataSeed(1).anyJSON().dump(), R"({"meeting":{"capture_mode":"local","duration_seconds":1.0}})");

    CalendarMeetingPreview calendar;
    // A title of nothing but blanks and line breaks counts as no title, and a null URL string as
    // no URL; the checks below expect both to be unset.
    calendar.title = u"  \n "_s;
    calendar.meetingURL = QString();
    calendar.platform = MeetingPlatform::zoom;
    calendar.start = u"2026-01-05T10:00:00Z"_s;
    const MeetingCaptureContext context = MeetingCaptureContext::fromCalendarMeeting(calendar);
    EXPECT_FALSE(context.title);
    EXPECT_FALSE(context.meetingURL);
    // Building twice from the same meeting gives equal contexts, so nothing random or taken from
    // the clock goes in.
    EXPECT_EQ(context, MeetingCaptureContext::fromCalendarMeeting(calendar));
    const Json seed = context.metadataSeed(12.25).anyJSON();
    // The unset title and URL leave no keys behind, and the start text is passed on unchanged as
    // scheduled_at.
    EXPECT_EQ(seed["meeting"].dump(),
              R"({"capture_mode":"local","platform":"zoom","scheduled_at":"2026-01-05T10:00:00Z","duration_seconds":12.25})");

    // The seed can still be filled in after the context made it; what is set here is picked up
    // when it is encoded.
    EntryMetadataSeed full = context.metadataSeed(1);
    full.captureNote = u"note"_s;
    full.imageAttachments = QList<EntryMetadataSeed::ImageAttachmentSeed>{{u"u/images/x.jpg"_s, u"2026-09-18T10:00:00.000Z"_s}};
    // The second member is left unset, and the encoded document then has no text_path key.
    full.documentAttachments = QList<EntryMetadataSeed::DocumentAttachmentSeed>{
        {u"u/documents/a.pdf"_s, std::nullopt, u"a.pdf"_s, u"application/pdf"_s, 2048, 300, u"2026-09-18T10:00:00.000Z"_s}};
    const Json encoded = full.anyJSON();
    EXPECT_EQ(encoded["image_attachments"][0].dump(), R"({"path":"u/images/x.jpg","uploaded_at":"2026-09-18T10:00:00.000Z"})");
    EXPECT_FALSE(encoded["document_attachments"][0].contains("text_path"));
    EXPECT_EQ(encoded["document_attachments"][0]["byte_size"], 2048);
    // Links were never set on this seed, so the key is missing altogether and no empty array is
    // written.
    EXPECT_FALSE(encoded.contains("link_attachments"));

    // NaN is turned down here with the same error type as in the stored record.
    EXPECT_THROW((void)empty.metadataSeed(std::nan("")).anyJSON(), QuorvelError);
}

TEST(PendingVoiceUploadTest, OptionalMembersAndDefaultAttempts)
{
    // Leaves out attempts and the optional members, so reading has to supply a count of zero and
    // leave the others empty.
    const Json json = Json::parse(R"({"entryId":"6F1C2A3B-4D5E-4F60-8A1B-2C3D4E5F6A7B","fileName":"a.m4a",
        "timestamp":762000000,"placeholderContent":"p","isVoice":true})");
    const PendingVoiceUpload upload = PendingVoiceUpload::fromJson(json);
    EXPECT_EQ(upload.attempts, 0);
    EXPECT_FALSE(upload.audioDuration);
    EXPECT_FALSE(upload.uploadedPath);
    // The default is now written out: attempts appears as 0 although the input had no such key,
    // while the unset optionals stay out. That is why the round trip compares the objects and not
    // the JSON texts.
    const Json again = upload.toJson();
    EXPECT_FALSE(again.contains("audioDuration"));
    EXPECT_FALSE(again.contains("uploadedPath"));
    EXPECT_EQ(again["attempts"], 0);
    EXPECT_EQ(PendingVoiceUpload::fromJson(again), upload);
    EXPECT_FALSE(upload.localPath()); // no such file in the test's Documents folder

    // Works on a copy. Unlike attempts, isVoice has no default, so a record without it is refused.
    Json missing = json;
    missing.erase("isVoice");
    EXPECT_THROW(PendingVoiceUpload::fromJson(missing), JsonDecodingError);
}
