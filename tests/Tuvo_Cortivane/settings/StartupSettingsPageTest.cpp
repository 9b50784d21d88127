#include "EventWait.h"
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "TempFolderTest.h"

#include "settings/startup/StartupSettingsPageState.h"
#include "startup/LoginItemService.h"
#include "startup/RelocationOffer.h"

#include <QtCore/QFile>
#include <QtQml/QQmlContext>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class StartupSettingsPageTest : public TempFolderTest
{
protected:
    QString autostart() const { return pathTo(u"config/autostart"_s); }
    QString entry() const { return autostart() + u"/tuvo-cortivane.desktop"_s; }
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(StartupSettingsPageTest, SwitchingOnWritesTheEntryAndOffRemovesIt)
{
    LoginItemService loginItem(autostart(), u"/opt/tuvo/tuvo-cortivane"_s);
    StartupSettingsPageState page(loginItem, [] { return false; });
    EXPECT_FALSE(page.isOn());
    page.setLaunchAtLogin(true);
    EXPECT_TRUE(page.isOn());
    EXPECT_TRUE(readAll(entry()).contains("Exec=\"/opt/tuvo/tuvo-cortivane\""));
    page.setLaunchAtLogin(false);
    EXPECT_FALSE(page.isOn());
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_EQ(page.errorMessage(), QString());
}

TEST_F(StartupSettingsPageTest, AnEntryTheDesktopHidReadsAsOffAndSwitchingOnRepairsIt)
{
    LoginItemService writer(autostart(), u"/opt/tuvo/tuvo-cortivane"_s);
    writer.setEnabled(true);
    QFile file(entry());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();

    // The page re-reads the entry when it is made.
    StartupSettingsPageState page(writer, [] { return false; });
    EXPECT_FALSE(page.isOn());
    page.setLaunchAtLogin(true);
    EXPECT_TRUE(page.isOn());
    EXPECT_FALSE(readAll(entry()).contains("Hidden"));
}

TEST_F(StartupSettingsPageTest, ARefusedWriteIsShownUntilAChangeSucceeds)
{
    // A file where the folder should be: the entry cannot be written.
    QFile blocker(autostart());
    ASSERT_TRUE(QDir().mkpath(pathTo(u"config"_s)));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItemService loginItem(autostart(), u"/opt/tuvo/tuvo-cortivane"_s);
    StartupSettingsPageState page(loginItem, [] { return false; });
    page.setLaunchAtLogin(true);
    EXPECT_FALSE(page.isOn());
    EXPECT_TRUE(page.errorMessage().startsWith(u"Couldn't turn on starting at login: "_s)) << page.errorMessage().toStdString();

    ASSERT_TRUE(QFile::remove(autostart()));
    page.setLaunchAtLogin(true);
    EXPECT_TRUE(page.isOn());
    EXPECT_EQ(page.errorMessage(), QString());
}

TEST_F(StartupSettingsPageTest, FromATemporaryMountNothingIsWritten)
{
    LoginItemService loginItem(autostart(), u"/tmp/.mount_TuvoXy/usr/bin/tuvo-cortivane"_s);
    StartupSettingsPageState page(loginItem, [] { return true; });
    EXPECT_TRUE(page.isTemporaryMount());
    page.setLaunchAtLogin(true);
    EXPECT_FALSE(page.isOn());
    EXPECT_FALSE(QFile::exists(entry()));

    struct Case
    {
        QString folder, appImage;
        bool temporary;
    };
    for (const Case &scenario : QList<Case>{{u"/tmp/.mount_TuvoXy/usr/bin"_s, QString(), true},
                                            {u"/tmp/.mount_TuvoXy/usr/bin"_s, u"/home/ann/Tuvo.AppImage"_s, false},
                                            {u"/usr/bin"_s, QString(), false},
                                            {u"/home/ann/build/Tuvo_Cortivane"_s, QString(), false}})
        EXPECT_EQ(isTemporaryMount(scenario.folder, scenario.appImage), scenario.temporary) << scenario.folder.toStdString();
}

TEST_F(StartupSettingsPageTest, Pictures)
{
    LoginItemService loginItem(autostart(), u"/opt/tuvo/tuvo-cortivane"_s);
    StartupSettingsPageState page(loginItem, [] { return false; });
    StartupSettingsPageState mounted(loginItem, [] { return true; });
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(u"testPage"_s, &page);
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Settings
        Window {
            width: 620; height: 360; visible: true
            StartupSettingsPage { objectName: "page"; anchors.fill: parent; pageState: testPage }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *toggle = harness.findItem(u"launchAtLoginSwitch"_s);
    EXPECT_FALSE(toggle->property("checked").toBool());
    EXPECT_FALSE(harness.saveGrab(u"startup-page-off"_s).isEmpty());

    page.setLaunchAtLogin(true);
    EXPECT_TRUE(toggle->property("checked").toBool());
    // The handle slides over before the picture.
    EXPECT_TRUE(waitUntil([&] { return toggle->property("visualPosition").toDouble() == 1.0; }));
    EXPECT_FALSE(harness.saveGrab(u"startup-page-on"_s).isEmpty());

    harness.find(u"page"_s)->setProperty("pageState", QVariant::fromValue<QObject *>(&mounted));
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_TRUE(harness.findItem(u"temporaryMountHint"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"startup-page-temporary-mount"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
