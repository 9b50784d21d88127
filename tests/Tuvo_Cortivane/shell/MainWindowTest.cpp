#include "QmlHarness.h"

#include "capture/RecordingConsentGate.h"
#include "shell/AppConfiguration.h"
#include "shell/AppNotices.h"
#include "support/DiskWriteNotices.h"
#include "backend/AuthClient.h"
#include "preferences/SettingsPreferences.h"
#include "app/MainWindowLoader.h"
#include "EventWait.h"
#include "WindowReadability.h"
#include "appearance/AppAppearance.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

struct WindowCase
{
    const char *name;
    BackendSettings settings;
    bool bannerVisible;
};

class MainWindowTest : public ::testing::TestWithParam<WindowCase>
{
};

} // namespace

TEST_P(MainWindowTest, OpensWithTitleAndSaysWhatIsMissing)
{
    AppConfiguration configuration(GetParam().settings);
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Tuvo Cortivane"));

    QQuickItem *banner = harness.findItem(QStringLiteral("backendMissingBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->isVisible(), GetParam().bannerVisible);
    if (GetParam().bannerVisible) {
        const QString text = harness.find(QStringLiteral("backendProblemText"))->property("text").toString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("No backend is configured"))) << text.toStdString();
        EXPECT_TRUE(text.contains(GetParam().settings.configFilePath)) << text.toStdString();
    }

    const QImage picture = harness.grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_FALSE(harness.saveGrab(QStringLiteral("main-window-") + QLatin1String(GetParam().name)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Backend, MainWindowTest,
    ::testing::Values(
        // As loading leaves it on a first run: nothing set, the settings file's place known.
        WindowCase{"unconfigured", BackendSettings{{}, {}, QStringLiteral("/home/ada/.config/Quorvel/backend.conf")}, true},
        WindowCase{"configured", BackendSettings{QUrl(QStringLiteral("https://abc.example.co")), QStringLiteral("anon"), {}, {}}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MainWindowConsentTest, TheWindowAsksForRecordingConsentWhenTheSharedGateDoes)
{
    AppConfiguration configuration(BackendSettings{});
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    QObject *sheet = harness.find(QStringLiteral("recordingConsentSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->property("opened").toBool());
    EXPECT_EQ(harness.find(QStringLiteral("recordingConsentCancel")), nullptr) << "its content is made when it first shows";

    RecordingConsentGate &gate = RecordingConsentGate::shared();
    gate.reset();
    int started = 0;
    gate.gate([&] { ++started; });
    EXPECT_TRUE(test::waitUntil([&] { return sheet->property("opened").toBool(); }, 5000));
    QMetaObject::invokeMethod(harness.find(QStringLiteral("recordingConsentCancel")), "clicked");
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(gate.isPresenting());
    gate.reset();
}

// A sentence the app says once stands above the window's content until it is dismissed, and is not said again.
TEST(MainWindowNoticeTest, ASentenceIsShownOnceUntilDismissed)
{
    AppConfiguration configuration(BackendSettings{QUrl(QStringLiteral("https://abc.example.co")), QStringLiteral("anon"), {}, {}});
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    QQuickItem *banner = harness.findItem(QStringLiteral("appNoticeBanner"));
    ASSERT_NE(banner, nullptr);
    AppNotices &notices = AppNotices::shared();
    while (!notices.text().isEmpty())
        notices.dismiss();
    EXPECT_FALSE(banner->isVisible());

    const QString reset = AppNotices::settingsResetSentence + QStringLiteral(" (window test)");
    notices.post(reset);
    notices.post(AuthClient::sessionNotKeptSentence + QStringLiteral(" (window test)"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("appNoticeText"))->property("text").toString(), reset);

    QMetaObject::invokeMethod(harness.find(QStringLiteral("appNoticeDismiss")), "clicked");
    EXPECT_TRUE(harness.find(QStringLiteral("appNoticeText"))->property("text").toString().startsWith(
        QStringLiteral("Couldn't save your sign-in in the keyring")));
    QMetaObject::invokeMethod(harness.find(QStringLiteral("appNoticeDismiss")), "clicked");
    EXPECT_FALSE(banner->isVisible());
    notices.post(reset);
    EXPECT_FALSE(banner->isVisible()) << "said once";

    // Settings whose file was found damaged at this start.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.conf"));
    {
        QFile junk(path);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray("\x00\xff\x13 junk", 8));
    }
    SettingsPreferences damaged(path);
    notices.sayIfReset(SettingsPreferences(folder.filePath(QStringLiteral("sound.conf"))));
    EXPECT_FALSE(banner->isVisible());
    notices.sayIfReset(damaged);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("appNoticeText"))->property("text").toString(),
              QStringLiteral("Your settings couldn't be read, so they were reset to their defaults. The damaged file was "
                             "kept as \u201cpreferences.conf.damaged\u201d."));
    notices.dismiss();
}

// A rewrite a full disk refused is said in the window once per kind of file, naming what is not kept yet.
TEST(MainWindowNoticeTest, WhatAFullDiskKeepsOffItIsSaidOnce)
{
    AppConfiguration configuration(BackendSettings{QUrl(QStringLiteral("https://abc.example.co")), QStringLiteral("anon"), {}, {}});
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    QQuickItem *banner = harness.findItem(QStringLiteral("appNoticeBanner"));
    ASSERT_NE(banner, nullptr);
    AppNotices &notices = AppNotices::shared();
    while (!notices.text().isEmpty())
        notices.dismiss();
    DiskWriteNotices disk;
    notices.follow(disk);

    disk.notKept(DiskWriteNotices::unsavedEdits);
    disk.notKept(DiskWriteNotices::unsavedEdits);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(harness.find(QStringLiteral("appNoticeText"))->property("text").toString(),
              QStringLiteral("This computer's disk is full, so your unsaved edits couldn't be kept on it. Tuvo holds them and "
                             "saves them once there is room."));
    notices.dismiss();
    EXPECT_FALSE(banner->isVisible()) << "said once";
    disk.kept(DiskWriteNotices::unsavedEdits);
    disk.notKept(DiskWriteNotices::unsavedEdits);
    EXPECT_FALSE(banner->isVisible()) << "said once a run";
}

// The backend banner and the one-time notice read in both appearances: their words against what is drawn behind.
TEST(MainWindowNoticeTest, TheBannerAndTheNoticeReadInLightAndDark)
{
    AppConfiguration configuration(BackendSettings{});
    test::QmlHarness harness;
    QQuickWindow *window = harness.adopt(loadMainWindow(harness.engine()));
    ASSERT_NE(window, nullptr);
    AppNotices &notices = AppNotices::shared();
    while (!notices.text().isEmpty())
        notices.dismiss();
    notices.post(AppNotices::settingsResetSentence + QStringLiteral(" (readability test)"));
    QQuickItem *banner = harness.findItem(QStringLiteral("backendMissingBanner"));
    QQuickItem *notice = harness.findItem(QStringLiteral("appNoticeBanner"));
    ASSERT_TRUE(banner && notice);
    ASSERT_TRUE(banner->isVisible() && notice->isVisible());
    for (const ColorAppearance look : {ColorAppearance::light, ColorAppearance::dark}) {
        AppAppearance::shared().setForced(look);
        const QString shot = QStringLiteral("main-window-notices-")
                             + (look == ColorAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        harness.saveGrab(shot);
        const QImage picture = harness.grab();
        EXPECT_EQ(test::WindowReadability::belowTextContrast(banner, picture), QStringList()) << shot.toStdString();
        EXPECT_EQ(test::WindowReadability::belowTextContrast(notice, picture), QStringList()) << shot.toStdString();
    }
    AppAppearance::shared().setForced(std::nullopt);
    while (!notices.text().isEmpty())
        notices.dismiss();
}
