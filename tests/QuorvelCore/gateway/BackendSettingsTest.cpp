/*
 * Checks how BackendSettings::load builds the backend address, the public key and the public link
 * prefix from environment variables, with an ini file as fallback for a value the environment
 * lacks. The tests use a file in a temporary folder and a hand-made environment, so the machine's
 * own settings play no part. Refused addresses come back empty together with a sentence for the
 * user, and that sentence must not repeat keys or passwords.
 */
#include "TempFolderTest.h"

#include "gateway/BackendSettings.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>

using quorvel::BackendSettings;

namespace {

struct SettingsCase
{
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    QString envUrl, envKey, fileUrl, fileKey;
    QString expectedUrl; // empty: not configured
    QString expectedKey;
    // A fragment looked for in the problem sentence; read only when the settings are incomplete.
    QString problemMentions;
};

class BackendSettingsTest : public quorvel::test::TempFolderTest, public ::testing::WithParamInterface<SettingsCase>
{
};

using BackendSettingsPrefixTest = quorvel::test::TempFolderTest;

} // namespace

TEST_P(BackendSettingsTest, ReadsEnvironmentThenFile)
{
    const SettingsCase &c = GetParam();
    const QString path = pathTo(QStringLiteral("Quorvel/backend.conf"));
    // Without a file value the file is not created, so load also has to cope with a path that does
    // not exist.
    if (!c.fileUrl.isEmpty() || !c.fileKey.isEmpty()) {
        // QSettings writes pending values when it is destroyed, so this block must end before load
        // opens the same path.
        QSettings file(path, QSettings::IniFormat);
        if (!c.fileUrl.isEmpty())
            file.setValue(QStringLiteral("backend/url"), c.fileUrl);
        if (!c.fileKey.isEmpty())
            file.setValue(QStringLiteral("backend/anonKey"), c.fileKey);
    }
    // Starts empty instead of from the system environment, so variables set on the machine can't
    // change the outcome.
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
        // An empty key would be found in any sentence, so the check runs only when the case sets
        // one.
        if (!c.envKey.isEmpty()) {
            EXPECT_FALSE(settings.problemSentence().contains(c.envKey)) << "the key itself is never repeated back";
        }
        EXPECT_FALSE(settings.problemSentence().contains(u"pw@"_qs)) << "nor a password inside the address";
    }
}

// Values fall back one by one: environmentWins takes its address from the environment and its key
// from the file. In userInfo the address is refused for its embedded login, yet the key is still
// read, so the settings are half filled and not complete. keyMissing shows that plain http is
// accepted here, unlike for the link prefix below.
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

TEST_F(BackendSettingsPrefixTest, PublicLinkPrefixIsASecureShareAddressFromEnvironmentThenFile)
{
    struct Case
    {
        QString env, file, expected, problemMentions;
    };
    const QString path = pathTo(QStringLiteral("Quorvel/backend.conf"));
    // An accepted prefix uses https, has no login or query and ends in /share/ with its slash;
    // folders before that, as in /notes/share/, are allowed.
    for (const Case &c : {Case{u"https://read.example.co/share/"_qs, {}, u"https://read.example.co/share/"_qs, {}},
                          Case{{}, u"https://read.example.co/notes/share/"_qs, u"https://read.example.co/notes/share/"_qs, {}},
                          Case{u"https://env.example.co/share/"_qs, u"https://file.example.co/share/"_qs, u"https://env.example.co/share/"_qs, {}},
                          Case{{}, {}, {}, u"No public link prefix is configured"_qs},
                          Case{u"http://read.example.co/share/"_qs, {}, {}, u"“http://read.example.co/share/” is not an https address"_qs},
                          Case{u"https://read.example.co/share"_qs, {}, {}, u"is not an https address ending in /share/"_qs},
                          Case{u"https://read.example.co/share/?ref=1"_qs, {}, {}, u"is not an https address"_qs},
                          Case{u"https://u:pw@read.example.co/share/"_qs, {}, {}, u"is not an https address"_qs}}) {
        // The cases share one path: a file left by the third would supply a prefix to the fourth,
        // which expects none.
        QFile::remove(path);
        // The temporary QSettings dies at the end of its statement, which writes the file before
        // load reads it.
        if (!c.file.isEmpty())
            QSettings(path, QSettings::IniFormat).setValue(QStringLiteral("backend/publicLinkPrefix"), c.file);
        QProcessEnvironment env;
        if (!c.env.isEmpty())
            env.insert(QStringLiteral("TUVO_PUBLIC_LINK_PREFIX"), c.env);
        const BackendSettings settings = BackendSettings::load(env, path);
        EXPECT_EQ(settings.publicLinkPrefix, c.expected) << c.env.toStdString();
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(settings.publicLinkProblem().contains(c.problemMentions)) << settings.publicLinkProblem().toStdString();
            EXPECT_FALSE(settings.publicLinkProblem().contains(u"pw@"_qs));
        } else {
            EXPECT_TRUE(settings.publicLinkProblem().isEmpty());
        }
        // The prefix never decides whether the backend itself is configured.
        EXPECT_FALSE(settings.isComplete());
    }
}
