/*
 * Each case writes an optional INI file, builds its own process environment and compares what
 * BackendSettings::load makes of the two with the expected address and key. The two values are
 * chosen separately, so an address from the environment can be paired with a key from the file.
 * Incomplete settings must say what is wrong without repeating the key or a password.
 */
#include "TempFolderTest.h"

#include "support/BackendSettings.h"

#include <QtCore/QSettings>

using quorvel::BackendSettings;

namespace {

struct SettingsCase
{
    const char *name;
    QString envUrl, envKey, fileUrl, fileKey;
    QString expectedUrl; // empty: not configured
    // A refused address does not clear the key: "notHttp" expects an empty address next to
    // "anon-secret-123".
    QString expectedKey;
    // Part of the expected sentence, used just for incomplete settings; the complete cases leave
    // it empty.
    QString problemMentions;
};

class BackendSettingsTest : public quorvel::test::TempFolderTest, public ::testing::WithParamInterface<SettingsCase>
{
};

} // namespace

TEST_P(BackendSettingsTest, ReadsEnvironmentThenFile)
{
    const SettingsCase &c = GetParam();
    const QString path = pathTo(QStringLiteral("Quorvel/backend.conf"));
    // With no file values nothing is written, so "nothing" and "keyMissing" also cover a path
    // where this test created no file.
    if (!c.fileUrl.isEmpty() || !c.fileKey.isEmpty()) {
        // QSettings writes its changes out at the latest when it is destroyed, so this scope has
        // to close before load() reads the path.
        QSettings file(path, QSettings::IniFormat);
        if (!c.fileUrl.isEmpty())
            file.setValue(QStringLiteral("backend/url"), c.fileUrl);
        if (!c.fileKey.isEmpty())
            file.setValue(QStringLiteral("backend/anonKey"), c.fileKey);
    }
    // Starts without variables, so those of the machine running the test do not get in through
    // this object.
    QProcessEnvironment env;
    if (!c.envUrl.isEmpty())
        env.insert(QStringLiteral("TUVO_BACKEND_URL"), c.envUrl);
    if (!c.envKey.isEmpty())
        env.insert(QStringLiteral("TUVO_BACKEND_ANON_KEY"), c.envKey);

    const BackendSettings settings = BackendSettings::load(env, path);
    EXPECT_EQ(settings.isComplete(), !c.expectedUrl.isEmpty() && !c.expectedKey.isEmpty());
    EXPECT_EQ(settings.projectUrl.toString(), c.expectedUrl);
    EXPECT_EQ(settings.anonKey, c.expectedKey);
    if (settings.isComplete()) {
        EXPECT_TRUE(settings.problemSentence().isEmpty());
    } else {
        EXPECT_TRUE(settings.problemSentence().contains(c.problemMentions)) << settings.problemSentence().toStdString();
        // Every string contains the empty string, so without this guard the check would fail
        // whenever a case has no key.
        if (!c.envKey.isEmpty()) {
            EXPECT_FALSE(settings.problemSentence().contains(c.envKey)) << "the key itself is never repeated back";
        }
        EXPECT_FALSE(settings.problemSentence().contains(u"pw@"_qs)) << "nor a password inside the address";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackendSettingsTest,
    ::testing::Values(
        SettingsCase{"environment", u"https://abc.example.co"_qs, u"anon-1"_qs, {}, {}, u"https://abc.example.co"_qs, u"anon-1"_qs, {}},
        SettingsCase{"file", {}, {}, u"https://file.example.co"_qs, u"anon-file"_qs, u"https://file.example.co"_qs, u"anon-file"_qs, {}},
        SettingsCase{"environmentWins", u"https://env.example.co"_qs, {}, u"https://file.example.co"_qs, u"anon-file"_qs,
                     u"https://env.example.co"_qs, u"anon-file"_qs, {}},
        SettingsCase{"nothing", {}, {}, {}, {}, {}, {}, u"TUVO_BACKEND_URL) and the backend's public key (TUVO_BACKEND_ANON_KEY) are missing"_qs},
        SettingsCase{"keyMissing", u"http://127.0.0.1:54321"_qs, {}, {}, {}, u"http://127.0.0.1:54321"_qs, {}, u"TUVO_BACKEND_ANON_KEY) is missing"_qs},
        SettingsCase{"notHttp", u"ftp://abc.example.co"_qs, u"anon-secret-123"_qs, {}, {}, {}, u"anon-secret-123"_qs, u"“ftp://abc.example.co” is not a valid http or https address"_qs},
        SettingsCase{"userInfo", u"https://user:pw@abc.example.co"_qs, u"anon-secret-123"_qs, {}, {}, {}, u"anon-secret-123"_qs, u"is not a valid"_qs},
        SettingsCase{"noHost", u"https://"_qs, u"anon-secret-123"_qs, {}, {}, {}, u"anon-secret-123"_qs, u"is not a valid"_qs}),
    [](const auto &info) { return std::string(info.param.name); });
