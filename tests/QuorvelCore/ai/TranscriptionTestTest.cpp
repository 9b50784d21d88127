/*
 * Tests two layers over a scripted REST backend: the service calls that read and change one
 * settings row, and the controls that hold this row for display with a saving flag, an error
 * message and a refresh token. The controls tests script the replies first, then call load() or
 * choose(). A load can be awaited, while a choice runs on its own and is followed through
 * saving(). The token decides which answer still counts when several are under way.
 */
#include "ai/TranscriptionTestControls.h"

#include "support/JsonDecodingError.h"
#include "support/UuidSource.h"

#include "SignedInGatewayFixture.h"
#include "EventWait.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QByteArray path = "/rest/v1/transcription_test_settings";

// The defaults let a test name only the values it cares about. The default user has to be the same
// id as the fixture's upperId, because the fetch test compares the parsed row with it.
nlohmann::ordered_json settingsRow(const std::string &dictation = "current", const std::string &voice = "gpt-transcribe",
                                   const std::string &user = "2b5a1c9e-0000-4000-8000-0000000000ab")
{
    return {{"user_id", user}, {"dictation_model", dictation}, {"voice_note_model", voice}};
}

class TranscriptionTestServiceTest : public SignedInGatewayTest
{
protected:
    TranscriptionTestService calls{service};
};

TEST_F(TranscriptionTestServiceTest, FetchReadsTheOneRowByLowerCaseId)
{
    signIn();
    backend.on("GET", path, ScriptedReply::json(200, nlohmann::ordered_json::array({settingsRow("soniox")})));
    // Parsed from upper-case text, while the query below must carry the id in lower case.
    const QUuid user = QUuid::fromString(QString::fromLatin1(upperId));
    const std::optional<TranscriptionTestSettings> settings = runTask(calls.fetch(user));
    ASSERT_TRUE(settings);
    EXPECT_EQ(*settings, (TranscriptionTestSettings{user, TranscriptionTestModel::soniox, TranscriptionTestModel::gptTranscribe}));
    EXPECT_EQ(backend.requestsTo("GET", path).first().rawQuery,
              "select=user_id,dictation_model,voice_note_model&user_id=eq." + lowerId + "&limit=1");

    // No row is a normal result and gives an empty optional, but a model name that is not known
    // makes the decoding fail instead of falling back to a default.
    backend.on("GET", path, ScriptedReply::json(200, nlohmann::ordered_json::array()));
    EXPECT_FALSE(runTask(calls.fetch(user)));
    backend.on("GET", path, ScriptedReply::json(200, nlohmann::ordered_json::array({settingsRow("whisper")})));
    EXPECT_THROW(runTask(calls.fetch(user)), JsonDecodingError);
}

TEST_F(TranscriptionTestServiceTest, UpdateSendsOnlyTheChosenColumn)
{
    signIn();
    // The reply deliberately differs from what is wanted: dictation is "gpt-transcribe" although
    // wanted says current. The returned settings must come from the stored row, not from the
    // argument.
    backend.on("PATCH", path, ScriptedReply::json(200, settingsRow("gpt-transcribe", "soniox")));
    const QUuid user = QUuid::fromString(QString::fromLatin1(upperId));
    const TranscriptionTestSettings wanted{user, TranscriptionTestModel::current, TranscriptionTestModel::soniox};
    const TranscriptionTestSettings stored = runTask(calls.update(wanted, TranscriptionTestService::Input::voiceNote));
    EXPECT_EQ(stored.dictationModel, TranscriptionTestModel::gptTranscribe) << "changed elsewhere, kept";
    const RecordedRequest request = backend.requestsTo("PATCH", path).first();
    // The other column is left out, so saving one input cannot overwrite a change made elsewhere
    // to the other.
    EXPECT_EQ(request.json(), (nlohmann::ordered_json{{"voice_note_model", "soniox"}}));
    EXPECT_EQ(request.rawQuery, "user_id=eq." + lowerId + "&select=user_id,dictation_model,voice_note_model");
    // This header asks PostgREST for a single object, which is why the scripted row is not wrapped
    // in an array as it is for GET. When no row matches, PostgREST answers 406, and the call
    // throws as shown below.
    EXPECT_EQ(request.header("Accept"), "application/vnd.pgrst.object+json");

    backend.on("PATCH", path, ScriptedReply::json(406, {{"code", "PGRST116"}, {"message", "no rows"}}));
    EXPECT_THROW(runTask(calls.update(wanted, TranscriptionTestService::Input::dictation)), BackendError);
}

class TranscriptionTestControlsTest : public SignedInGatewayTest
{
protected:
    void waitForSave()
    {
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_TRUE(test::waitUntil([this] { return !controls.saving(); }, 5000));
    }

    // Declared before the controls, whose constructor takes it.
    SequentialUuidSource uuids;
    TranscriptionTestControls controls{service, TranscriptionTestControls::ScenePhase::active, uuids};
};

TEST_F(TranscriptionTestControlsTest, StartsEmptyWithItsOwnToken)
{
    EXPECT_FALSE(controls.settings());
    EXPECT_FALSE(controls.saving());
    EXPECT_FALSE(controls.errorMessage());
    EXPECT_EQ(&controls.supabase(), &service);
    // Draws from the same id source as the fixture's controls, so the two tokens must differ.
    TranscriptionTestControls other{service, TranscriptionTestControls::ScenePhase::inactive, uuids};
    EXPECT_NE(other.refreshID(), controls.refreshID());
    EXPECT_FALSE(other.settings());
}

TEST_F(TranscriptionTestControlsTest, LoadsSavesAndReportsFailures)
{
    signIn();
    backend.on("GET", path, ScriptedReply::json(200, nlohmann::ordered_json::array({settingsRow()})));
    runTask(controls.load());
    ASSERT_TRUE(controls.settings());
    EXPECT_EQ(controls.settings()->voiceNoteModel, TranscriptionTestModel::gptTranscribe);

    // Soniox dictation is refused without a request.
    controls.choose(TranscriptionTestModel::soniox, TranscriptionTestService::Input::dictation);
    EXPECT_FALSE(controls.saving());

    // Kept to show that a choice takes a new token at once, before its answer is in.
    const QUuid before = controls.refreshID();
    backend.on("PATCH", path, ScriptedReply::json(200, settingsRow("current", "soniox")));
    controls.choose(TranscriptionTestModel::soniox, TranscriptionTestService::Input::voiceNote);
    // The flag is set before choose() returns, so a second choice made straight after it is
    // already shut out.
    EXPECT_TRUE(controls.saving());
    EXPECT_NE(controls.refreshID(), before);
    controls.choose(TranscriptionTestModel::current, TranscriptionTestService::Input::voiceNote);
    waitForSave();
    EXPECT_EQ(backend.requestsTo("PATCH", path).size(), 1) << "a second choice while saving is ignored";
    // Soniox is the first choice; had the second been sent, there would be two PATCH requests.
    EXPECT_EQ(controls.settings()->voiceNoteModel, TranscriptionTestModel::soniox);

    backend.on("PATCH", path, ScriptedReply::json(500, {{"message", "down"}}));
    controls.choose(TranscriptionTestModel::current, TranscriptionTestService::Input::dictation);
    waitForSave();
    EXPECT_EQ(controls.errorMessage(), u"Couldn’t save the model. Your previous choice is still active. Try again."_s);
    // A failed save leaves the last stored row in place, so the display never shows a choice that
    // was not saved.
    EXPECT_EQ(controls.settings()->voiceNoteModel, TranscriptionTestModel::soniox);

    // The failed refresh replaces the message left by the failed save with its own.
    backend.on("GET", path, ScriptedReply::json(500, {{"message", "down"}}));
    runTask(controls.load());
    EXPECT_EQ(controls.errorMessage(), u"Couldn’t refresh the test settings. Reopen Settings to retry."_s);
    EXPECT_TRUE(controls.settings()) << "a failed refresh keeps the shown row";
}

TEST_F(TranscriptionTestControlsTest, AFailedFirstLoadShowsNothingAndSignOutHides)
{
    signIn();
    backend.on("GET", path, ScriptedReply::json(500, {{"message", "down"}}));
    runTask(controls.load());
    EXPECT_FALSE(controls.settings());
    // With no row on display a failed load stays silent; the refresh message appears only when
    // there are settings to keep.
    EXPECT_FALSE(controls.errorMessage());

    backend.on("GET", path, ScriptedReply::json(200, nlohmann::ordered_json::array({settingsRow()})));
    runTask(controls.load());
    ASSERT_TRUE(controls.settings());
    // After the sign-out another load must leave no settings, although a row was loaded just
    // before.
    service.publishSignedOut();
    runTask(controls.load());
    EXPECT_FALSE(controls.settings());
}

TEST_F(TranscriptionTestControlsTest, AnAnswerForAnOlderTokenIsDropped)
{
    signIn();
    backend.on("GET", path, ScriptedReply::json(200, nlohmann::ordered_json::array({settingsRow()})));
    auto stale = controls.load();
    // A newer load takes the token before the first answer arrives.
    backend.on("GET", path, ScriptedReply::json(200, nlohmann::ordered_json::array({settingsRow("gpt-transcribe")})));
    // Both loads are begun before either is awaited, so the older one is still open when the newer
    // token is taken.
    auto fresh = controls.load();
    // The older load runs to its end first and so has every chance to apply its row, "current".
    // The check below finds the newer row's dictation model.
    runTask(std::move(stale));
    runTask(std::move(fresh));
    ASSERT_TRUE(controls.settings());
    EXPECT_EQ(controls.settings()->dictationModel, TranscriptionTestModel::gptTranscribe) << "only the newer answer applies";

    // Becoming active reloads.
    backend.clearRequests();
    // The controls start out active, so the phase has to leave and come back for a real change.
    controls.setScenePhase(TranscriptionTestControls::ScenePhase::background);
    controls.setScenePhase(TranscriptionTestControls::ScenePhase::active);
    // setScenePhase() gives no task to await, so the reload is recognised by its request.
    EXPECT_TRUE(test::waitUntil([this] { return backend.requestsTo("GET", path).size() == 1; }, 5000));
}

} // namespace
} // namespace quorvel::test
