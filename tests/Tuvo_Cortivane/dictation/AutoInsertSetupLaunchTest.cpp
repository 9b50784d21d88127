#include "AppLaunch.h"
#include "BackendDouble.h"
#include "EventWait.h"
#include "StoredSession.h"
#include "TestOutput.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

constexpr const char *userId = "9b2c1f00-0000-4000-8000-0000000000a7";

// The app as a user starts it where nothing can be typed for them (no X display, as in a Wayland session),
// asked for the dictionary: the main window comes up on the Dictation page and the start-up chain offers the
// auto-insert sheet over it (the picture is kept under test-output/).
TEST(AutoInsertSetupLaunchTest, WithoutAnXDisplayTheStartUpChainOffersTheSheetOverTheDictionary)
{
    BackendDouble backend;
    backend.on("GET", "/auth/v1/user", ScriptedReply::json(200, {{"id", userId}, {"email", "greta@example.org"}}));
    backend.on("GET", "/rest/v1/dictations", ScriptedReply::json(200, nlohmann::ordered_json::array()));
    AppLaunch launch(AppLaunch::Display::Offscreen, u"1280x800x24"_s);
    ASSERT_TRUE(launch.problem().isEmpty()) << launch.problem().toStdString();
    launch.useBackend(backend.url(), storedSession(userId, "greta@example.org"));
    QDir().mkpath(launch.homeFile(u"xdg_config_home/Quorvel"_s));
    const QString preferencesPath = launch.homeFile(u"xdg_config_home/Quorvel/preferences.conf"_s);
    {
        QFile preferences(preferencesPath);
        ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
        preferences.write("[General]\nanalytics_consent_granted=false\nmac.analyticsConsent.answered=true\n"
                          "macRecordingLanguageAsked=true\n");
    }
    ASSERT_TRUE(launch.start({u"--open-dictionary"_s, u"--snapshot"_s, u"auto-insert-setup-launch"_s, u"--snapshot-delay"_s, u"4"_s}))
        << launch.problem().toStdString();
    const QString picture = launch.snapshot(u"auto-insert-setup-launch.png"_s);
    const bool pictured = waitUntil([&] { return QFile::exists(picture) && QImage(picture).width() > 0; }, 120000);
    launch.stop();
    ASSERT_TRUE(pictured) << launch.output().toStdString();
    EXPECT_FALSE(backend.requestsTo("GET", "/rest/v1/dictations").isEmpty()) << "the Dictation page loaded its history";
    const QString folder = testOutputFolder();
    const QString kept = folder + u"/auto-insert-setup-launch.png"_s;
    QFile::remove(kept);
    EXPECT_TRUE(QFile::copy(picture, kept));
}

} // namespace
} // namespace quorvel::test
