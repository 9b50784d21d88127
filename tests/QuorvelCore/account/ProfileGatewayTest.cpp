/*
 * Runs ProfileGateway's writes and reads against a scripted backend and compares the queries and
 * bodies that arrive text for text, so the order of fields counts. Writes of list columns read the
 * row first, update it over the version found and load it again; what the service publishes
 * afterwards is the row the backend returned. Apart from the test without a user, signIn comes
 * before the gateway calls, and clearRequests separates one save from the next.
 */
#include "SignedInGatewayFixture.h"

#include "account/ProfileGateway.h"

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

class ProfileGatewayTest : public SignedInGatewayTest
{
protected:
    ProfileGatewayTest()
    {
        backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::oneRowChanged());
    }

    // The write of a list column: over the version the read found.
    QByteArray editQuery() const { return "id=eq." + upperId + "&updated_at=eq.2026-01-05T09:00:00%2B00:00&select=id"; }
    // A list column's write reads the row first.
    void serveProfile() { backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow())); }

    // Expects exactly one update since the requests were last cleared. It uses EXPECT because the
    // ASSERT macros cannot stand in a function that returns a value, and value(0) hands back an
    // empty record when there was none.
    RecordedRequest onlyUpdate() const
    {
        const QList<RecordedRequest> updates = backend.requestsTo("PATCH", "/rest/v1/profiles");
        EXPECT_EQ(updates.size(), 1);
        return updates.value(0);
    }

    ProfileGateway profiles{service};
};

TEST_F(ProfileGatewayTest, PrimaryLanguageIsTrimmedLowerCasedOrClearedWithNull)
{
    signIn();
    runTask(profiles.savePrimaryRecordingLanguage(QStringLiteral(" EN\n")));
    const RecordedRequest update = onlyUpdate();
    // A single value may simply be overwritten, so the filter has the id alone; list columns also
    // filter on updated_at.
    EXPECT_EQ(update.rawQuery, "id=eq." + upperId + "&select=id");
    EXPECT_EQ(update.body, R"({"primary_recording_language":"en","updated_at":"2026-01-05T09:00:00.000Z"})");

    // A blank code and no code at all both clear the column: null is sent, not an empty string.
    for (const std::optional<QString> &code : {std::optional<QString>(QStringLiteral("  \t")), std::optional<QString>()}) {
        backend.clearRequests();
        runTask(profiles.savePrimaryRecordingLanguage(code));
        EXPECT_EQ(onlyUpdate().body, R"({"primary_recording_language":null,"updated_at":"2026-01-05T09:00:00.000Z"})");
    }
}

TEST_F(ProfileGatewayTest, WritesReloadThePublishedRowAsTheBackendReturnsIt)
{
    signIn();
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow({{"additional_recording_languages", {"de"}}})));
    // EN and en become one en, fra passes, and auto, d3 and x are dropped. The de in the expected
    // body is not passed in: it comes from the row read first, so a stored entry that the caller
    // did not mention survives the save.
    runTask(profiles.saveAdditionalRecordingLanguages({{QStringLiteral("EN"), QStringLiteral("en"), QStringLiteral("auto"),
                                                        QStringLiteral("d3"), QStringLiteral("fra"), QStringLiteral("x")}, {}}));
    EXPECT_EQ(onlyUpdate().body, R"({"additional_recording_languages":["de","en","fra"],"updated_at":"2026-01-05T09:00:00.000Z"})");
    // If the row changed between the read and this update, its updated_at no longer matches and no
    // row is touched. The plus of the offset is sent as %2B, because a bare plus in a query can
    // mean a space.
    EXPECT_EQ(onlyUpdate().rawQuery, editQuery());

    const QList<RecordedRequest> reads = backend.requestsTo("GET", "/rest/v1/profiles");
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(reads[0].rawQuery, "select=updated_at,additional_recording_languages&id=eq." + upperId);
    EXPECT_EQ(reads[1].rawQuery, "select=*&id=eq." + upperId);
    EXPECT_EQ(reads[1].header("Accept"), "application/vnd.pgrst.object+json");
    ASSERT_TRUE(service.userProfile());
    // The scripted row still says de, so this shows the reloaded row and not the list just sent.
    EXPECT_EQ(profiles.additionalRecordingLanguages(), QStringList{QStringLiteral("de")});
}

TEST_F(ProfileGatewayTest, VocabularyKeepsFirstSpellingCapsAtHundredAndBumpsTheRevision)
{
    signIn();
    // Tensor is trimmed and kept, tensor is its duplicate, and the one-letter and the 61-letter
    // entries are dropped.
    QStringList words{QStringLiteral("  Tensor "), QStringLiteral("tensor"), QStringLiteral("x"), QString(61, u'w')};
    for (int i = 0; i < 150; ++i)
        words.append(QStringLiteral("word%1").arg(i));
    serveProfile();
    runTask(profiles.saveCustomVocabulary({words, {}}));

    const Json body = onlyUpdate().json();
    // One kept word and 150 numbered ones make 151; the cap leaves Tensor and 99 of the others.
    ASSERT_EQ(body["custom_vocabulary"].size(), 100u);
    EXPECT_EQ(body["custom_vocabulary"][0], "Tensor");
    EXPECT_EQ(body["custom_vocabulary"][1], "word0");
    EXPECT_EQ(standard.intValue(QStringLiteral("dictationVocabRev")), 1);

    backend.on("PATCH", "/rest/v1/profiles", ScriptedReply::json(500, {{"message", "boom"}}));
    backend.clearRequests();
    EXPECT_TRUE(errorOf<BackendError>(profiles.saveCustomVocabulary({{QStringLiteral("Qt")}, {}})));
    EXPECT_EQ(standard.intValue(QStringLiteral("dictationVocabRev")), 1);
    EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/profiles").size(), 1) << "only the read of the column, no reload after a failed write";
}

TEST_F(ProfileGatewayTest, ReplacementsAreSanitizedAndBumpTheRevision)
{
    signIn();
    standard.setInt(QStringLiteral("dictationVocabRev"), 4);
    serveProfile();
    // gpt to GPT differs in case only and is dropped. K8S repeats k8s when case is ignored, and
    // the first pair wins.
    runTask(profiles.saveVocabularyReplacements({{{QStringLiteral(" gpt "), QStringLiteral("GPT")},
                                                  {QStringLiteral("k8s"), QStringLiteral("Kubernetes")},
                                                  {QStringLiteral("K8S"), QStringLiteral("kube")}},
                                                 {}}));
    EXPECT_EQ(onlyUpdate().body,
              R"({"vocabulary_replacements":[{"from":"k8s","to":"Kubernetes"}],"updated_at":"2026-01-05T09:00:00.000Z"})");
    EXPECT_EQ(standard.intValue(QStringLiteral("dictationVocabRev")), 5);
}

TEST_F(ProfileGatewayTest, NamesSendOnlyWhatWasPassedAndEmptyAsNull)
{
    signIn();
    // nullopt leaves the field out of the body, so the stored full name stays untouched; blank
    // text, as in the second call, clears the column with null. Trimming does not change the case
    // of the username.
    runTask(profiles.saveProfileNames(std::nullopt, QStringLiteral(" Ada_L ")));
    EXPECT_EQ(onlyUpdate().body, R"({"updated_at":"2026-01-05T09:00:00Z","username":"Ada_L"})");
    backend.clearRequests();
    runTask(profiles.saveProfileNames(QStringLiteral("  "), std::nullopt));
    EXPECT_EQ(onlyUpdate().body, R"({"updated_at":"2026-01-05T09:00:00Z","full_name":null})");
}

TEST_F(ProfileGatewayTest, SwitchesTimeZoneAndOnboardingBodies)
{
    signIn();
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow({{"dictation_cloud_sync", true}})));
    runTask(profiles.saveDictationCloudSync(true));
    EXPECT_EQ(onlyUpdate().body, R"({"dictation_cloud_sync":true})");
    EXPECT_EQ(shared.boolValue(QStringLiteral("kbd.dictationCloudSync")), true);

    backend.clearRequests();
    runTask(profiles.saveDeleteAudioAfterTranscription(false));
    EXPECT_EQ(onlyUpdate().body, R"({"delete_audio_after_transcription":false})");

    backend.clearRequests();
    runTask(profiles.saveProfileTimeZone(QStringLiteral("Europe/Berlin")));
    runTask(profiles.replaceOnboardingAnswers({{QStringLiteral("role"), {QStringLiteral("founder")}}}));
    const QList<RecordedRequest> updates = backend.requestsTo("PATCH", "/rest/v1/profiles");
    ASSERT_EQ(updates.size(), 2);
    EXPECT_EQ(updates[0].body, R"({"timezone":"Europe/Berlin","updated_at":"2026-01-05T09:00:00Z"})");
    EXPECT_EQ(updates[1].body, R"({"onboarding_answers":{"role":["founder"]},"updated_at":"2026-01-05T09:00:00Z"})");
    EXPECT_TRUE(backend.requestsTo("GET", "/rest/v1/profiles").isEmpty()) << "these writes do not reload";

    backend.on("POST", "/rest/v1/rpc/merge_onboarding_answers", ScriptedReply{204, {}});
    // An empty set of answers sends nothing, so the one merge counted below belongs to the second
    // call.
    runTask(profiles.mergeOnboardingAnswers({}));
    EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/rpc/merge_onboarding_answers").isEmpty());
    runTask(profiles.mergeOnboardingAnswers({{QStringLiteral("goals"), {QStringLiteral("focus"), QStringLiteral("notes")}}}));
    const QList<RecordedRequest> merges = backend.requestsTo("POST", "/rest/v1/rpc/merge_onboarding_answers");
    ASSERT_EQ(merges.size(), 1);
    EXPECT_EQ(merges[0].body, R"({"p_answers":{"goals":["focus","notes"]}})");
}

TEST_F(ProfileGatewayTest, WithoutAUserWritesThrowAndReadsAnswerEmptyWithoutRequests)
{
    EXPECT_EQ(errorOf<SupabaseError>(profiles.savePrimaryRecordingLanguage(QStringLiteral("en")))->kind(), SupabaseErrorKind::notAuthenticated);
    EXPECT_EQ(errorOf<SupabaseError>(profiles.saveProfileNames(QStringLiteral("A"), std::nullopt))->sentence(), QStringLiteral("User not authenticated"));
    // For a signed-in user empty answers are a silent no-op; here they still throw, so the user
    // check comes before the check for emptiness.
    EXPECT_TRUE(errorOf<SupabaseError>(profiles.mergeOnboardingAnswers({})));
    // Unlike the other writes here, the time zone save ends quietly without a user, as do the
    // loads.
    runTask(profiles.saveProfileTimeZone(QStringLiteral("UTC")));
    runTask(profiles.loadUserProfile());
    EXPECT_FALSE(runTask(profiles.fetchUserProfile()));
    EXPECT_FALSE(runTask(profiles.hasIOSDevice()));
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(ProfileGatewayTest, FailedLoadKeepsThePublishedProfileAndLogs)
{
    signIn();
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(200, profileRow()));
    runTask(profiles.loadUserProfile());
    ASSERT_TRUE(service.userProfile());
    const UserProfile before = *service.userProfile();

    // 406 with PGRST116 is how PostgREST answers a request for a single object when no one row
    // matches.
    backend.on("GET", "/rest/v1/profiles", ScriptedReply::json(406, {{"code", "PGRST116"}, {"message", "0 rows"}}));
    LogCapture log;
    runTask(profiles.loadUserProfile());
    EXPECT_EQ(service.userProfile(), before);
    EXPECT_FALSE(runTask(profiles.fetchUserProfile()));
    EXPECT_TRUE(log.contains(QStringLiteral("Error loading user profile: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error fetching user profile: ")));
}

TEST_F(ProfileGatewayTest, IPhoneCheckAsksForOneIosRowOfTheUser)
{
    signIn();
    backend.on("GET", "/rest/v1/device_tokens", ScriptedReply::json(200, Json::array()));
    EXPECT_FALSE(runTask(profiles.hasIOSDevice()));
    // One row is enough for a yes, so the query can ask for a single column and limit=1.
    backend.on("GET", "/rest/v1/device_tokens", ScriptedReply::json(200, Json::array({{{"platform", "ios"}}})));
    EXPECT_TRUE(runTask(profiles.hasIOSDevice()));
    const QList<RecordedRequest> reads = backend.requestsTo("GET", "/rest/v1/device_tokens");
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(reads[0].rawQuery, "select=platform&user_id=eq." + upperId + "&platform=eq.ios&limit=1");
}

TEST_F(ProfileGatewayTest, NoTokenOrKeyReachesLogsOrPreferences)
{
    LogCapture log;
    signIn();
    serveProfile();
    runTask(profiles.saveCustomVocabulary({{QStringLiteral("Qt")}, {}}));
    runTask(profiles.saveProfileNames(QStringLiteral("Ada"), std::nullopt));
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(u"access-secret-1") || line.contains(u"refresh-secret-1") || line.contains(anonKey)) << line.toStdString();
    }
    // The casts give both stores one pointer type, which the braced list needs. Unset keys turn
    // into empty text and pass.
    for (const Preferences *preferences : {static_cast<const Preferences *>(&standard), static_cast<const Preferences *>(&shared)}) {
        for (const char *key : {"dictationVocabRev", "kbd.dictationCloudSync"}) {
            const QString value = preferences->value(QString::fromLatin1(key)).toString();
            EXPECT_FALSE(value.contains(u"secret") || value.contains(anonKey));
        }
    }
}

} // namespace
} // namespace quorvel::test
