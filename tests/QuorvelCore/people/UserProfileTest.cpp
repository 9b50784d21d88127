#include "people/UserProfile.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

Json profileRow()
{
    return Json::parse(R"({"id":"5b0e6a52-3c1d-4f7e-9a2b-6c8d0e1f2a3b","created_at":"2026-01-05T09:14:22.481516+00:00",
                           "updated_at":"2026-03-01T17:02:09.004+00:00"})");
}

struct NameCase
{
    const char *name;
    std::optional<QString> fullName;
    std::optional<QString> username;
    std::optional<QString> email;
    QString displayName;
    QString initials;
};

class UserProfileNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(UserProfileNames, nameAndInitialsFollowTheFirstFieldThatHasText)
{
    const NameCase &c = GetParam();
    UserProfile profile = UserProfile::fromJson(profileRow());
    profile.fullName = c.fullName;
    profile.username = c.username;
    profile.email = c.email;
    EXPECT_EQ(profile.displayName(), c.displayName);
    EXPECT_EQ(profile.initials(), c.initials);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserProfileNames,
    ::testing::Values(
        NameCase{"nothing", std::nullopt, std::nullopt, std::nullopt, u"User"_s, u"??"_s},
        NameCase{"threeWords", u"alpha beta gamma"_s, u"river"_s, u"a@b.c"_s, u"alpha beta gamma"_s, u"AB"_s},
        NameCase{"oneWord", u"alpha"_s, std::nullopt, std::nullopt, u"alpha"_s, u"AL"_s},
        NameCase{"accentedFirstLetter", u"élodie martin"_s, std::nullopt, std::nullopt, u"élodie martin"_s, u"ÉM"_s},
        NameCase{"decomposedAccentStaysWhole", u"e\u0301lodie"_s, std::nullopt, std::nullopt, u"e\u0301lodie"_s,
                 u"E\u0301L"_s},
        NameCase{"emojiIsOneCharacter", u"👩‍💻 dev"_s, std::nullopt, std::nullopt, u"👩‍💻 dev"_s, u"👩‍💻D"_s},
        NameCase{"twoSpacesLeaveAnEmptyPiece", u"alpha  beta"_s, std::nullopt, std::nullopt, u"alpha  beta"_s, u"A"_s},
        NameCase{"spacesOnlyCountAsAName", u"   "_s, u"river"_s, std::nullopt, u"   "_s, u""_s},
        NameCase{"emptyFullNameFallsThrough", u""_s, u"river"_s, u"r@x.io"_s, u"@river"_s, u"RI"_s},
        NameCase{"emailOnly", std::nullopt, std::nullopt, u"sam@example.com"_s, u"sam@example.com"_s, u"SA"_s},
        NameCase{"emptyEmail", std::nullopt, u""_s, u""_s, u""_s, u""_s},
        NameCase{"sharpSUpperCasesFully", u"ßx"_s, std::nullopt, std::nullopt, u"ßx"_s, u"SSX"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UserProfileRow, absentStaysDistinctFromEmptyAndFalse)
{
    Json row = profileRow();
    UserProfile bare = UserProfile::fromJson(row);
    EXPECT_FALSE(bare.additionalRecordingLanguages);
    EXPECT_FALSE(bare.dictationCloudSync);
    const Json written = bare.toJson();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "created_at", "updated_at"}));

    row["additional_recording_languages"] = nullptr;
    row["dictation_cloud_sync"] = nullptr;
    row["custom_vocabulary"] = Json::array();
    row["delete_audio_after_transcription"] = false;
    row["profile_color"] = "teal"; // a column the record does not know
    const UserProfile read = UserProfile::fromJson(row);
    EXPECT_FALSE(read.additionalRecordingLanguages);
    EXPECT_FALSE(read.dictationCloudSync);
    EXPECT_EQ(read.customVocabulary, QStringList{});
    EXPECT_EQ(read.deleteAudioAfterTranscription, false);
    EXPECT_EQ(read.createdAt, QDateTime(QDate(2026, 1, 5), QTime(9, 14, 22, 481), Qt::UTC));
}

TEST(UserProfileRow, missingIdentityOrWrongTypesFailTheWholeRow)
{
    for (const char *key : {"id", "created_at", "updated_at"}) {
        Json row = profileRow();
        row.erase(key);
        EXPECT_THROW(UserProfile::fromJson(row), JsonDecodingError) << key;
    }
    Json wrongList = profileRow();
    wrongList["custom_vocabulary"] = "hello";
    EXPECT_THROW(UserProfile::fromJson(wrongList), JsonDecodingError);
    Json halfPair = profileRow();
    halfPair["vocabulary_replacements"] = Json::parse(R"([{"from":"tuvo"}])");
    EXPECT_THROW(UserProfile::fromJson(halfPair), JsonDecodingError);
}

} // namespace
} // namespace quorvel
