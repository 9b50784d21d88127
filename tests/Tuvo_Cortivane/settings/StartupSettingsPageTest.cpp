/*
 * Follows the switch for starting at login from the settings page down to the desktop entry on
 * disk. StartupSettingsPageState gets a LoginItemService, which writes or removes the entry, and a
 * function that tells whether the app runs from a temporary mount. A change ends later than the
 * call that starts it, so tests that expect a write wait for the changed signal or for the result
 * before they read the state. Two tests also put the real QML page in a window and compare its
 * switch with that state.
 */
#include "EventWait.h"
#include "HeldWorkers.h"
#include "InlineWindow.h"
#include "QmlHarness.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "settings/startup/StartupSettingsPageState.h"
#include "startup/LoginItemService.h"
#include "startup/RelocationOffer.h"

#include <QtCore/QFile>
#include <QtQml/QQmlContext>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// autostart() and entry() are just paths. The fixture does not create the folder, so a test can
// put a plain file in its place to make the write fail.
class StartupSettingsPageTest : public TempFolderTest
{
protected:
    QString autostart() const { return pathTo(u"config/autostart"_s); }
    QString entry() const { return autostart() + u"/tuvo-cortivane.desktop"_s; }
    // Switches as the page's switch does and waits until the change is written or has failed.
    static void change(StartupSettingsPageState &page, bool enabled)
    {
        // Connected before the setter runs, so that a signal sent during the call is not missed.
        QSignalSpy changed(&page, &StartupSettingsPageState::changed);
        page.setLaunchAtLogin(enabled);
        // ASSERT_TRUE needs a function that returns void, and it leaves this helper alone: after a
        // timeout the test itself goes on to its next line.
        ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    }
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        // A missing file reads as empty, so a contains() check on it fails cleanly.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(StartupSettingsPageTest, SwitchingOnWritesTheEntryAndOffRemovesIt)
{
    LoginItemService loginItem(autostart(), u"/opt/tuvo/tuvo-cortivane"_s);
    StartupSettingsPageState page(loginItem, [] { return false; });
    EXPECT_FALSE(page.isOn());
    change(page, true);
    EXPECT_TRUE(page.isOn());
    // The path stands in quotes, which keeps a program path with spaces in one piece.
    EXPECT_TRUE(readAll(entry()).contains("Exec=\"/opt/tuvo/tuvo-cortivane\""));
    change(page, false);
    EXPECT_FALSE(page.isOn());
    // Switching off deletes the file; it does not leave an entry marked as disabled.
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_EQ(page.errorMessage(), QString());
}

TEST_F(StartupSettingsPageTest, AnEntryTheDesktopHidReadsAsOffAndSwitchingOnRepairsIt)
{
    LoginItemService writer(autostart(), u"/opt/tuvo/tuvo-cortivane"_s);
    // The entry has to be on disk before a line is added to it. Opening for append would otherwise
    // create a file holding nothing but that line.
    runTask(writer.setEnabled(true));
    QFile file(entry());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // In a desktop entry Hidden=true means that it counts as deleted, so the file exists and still
    // must read as off.
    file.write("Hidden=true\n");
    // Closing flushes the added line, which the page has to find when it reads the entry.
    file.close();

    // The page re-reads the entry when it is made.
    StartupSettingsPageState page(writer, [] { return false; });
    EXPECT_FALSE(page.isOn());
    change(page, true);
    EXPECT_TRUE(page.isOn());
    EXPECT_FALSE(readAll(entry()).contains("Hidden"));
}

TEST_F(StartupSettingsPageTest, ARefusedWriteIsShownUntilAChangeSucceeds)
{
    // A file where the folder should be: the entry cannot be written.
    QFile blocker(autostart());
    // Creates just the parent folder. The last part of the path has to stay free for the blocking
    // file.
    ASSERT_TRUE(QDir().mkpath(pathTo(u"config"_s)));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItemService loginItem(autostart(), u"/opt/tuvo/tuvo-cortivane"_s);
    StartupSettingsPageState page(loginItem, [] { return false; });
    // change() returns after a failed write too, since the page sends changed in both cases.
    change(page, true);
    EXPECT_FALSE(page.isOn());
    EXPECT_TRUE(page.errorMessage().startsWith(u"Couldn't turn on starting at login: "_s)) << page.errorMessage().toStdString();

    // With the blocking file gone the same switch can succeed, and that success has to clear the
    // message.
    ASSERT_TRUE(QFile::remove(autostart()));
    change(page, true);
    EXPECT_TRUE(page.isOn());
    EXPECT_EQ(page.errorMessage(), QString());
}

TEST_F(StartupSettingsPageTest, FromATemporaryMountNothingIsWritten)
{
    LoginItemService loginItem(autostart(), u"/tmp/.mount_TuvoXy/usr/bin/tuvo-cortivane"_s);
    StartupSettingsPageState page(loginItem, [] { return true; });
    EXPECT_TRUE(page.isTemporaryMount());
    // Called directly and not through change(), which would insist on a changed signal although
    // nothing is to be written here.
    page.setLaunchAtLogin(true);
    EXPECT_FALSE(page.isOn());
    EXPECT_FALSE(QFile::exists(entry()));

    // The folder alone does not decide. Under /tmp/.mount_TuvoXy the result is true without an
    // AppImage path and false with one, as that path names a file which outlasts the mount.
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

TEST_F(StartupSettingsPageTest, TheSwitchKeepsTheUsersFlipWhileTheEntryIsWrittenThenShowsWhatWasWritten)
{
    LoginItemService loginItem(autostart(), u"/opt/tuvo/tuvo-cortivane"_s);
    StartupSettingsPageState page(loginItem, [] { return false; });
    QmlHarness harness;
    harness.engine().rootContext()->setContextProperty(u"testPage"_s, &page);
    QQuickWindow *window = loadInlineWindow(harness, R"(
        import QtQuick
        import TuvoCortivane
        import TuvoCortivane.Settings
        Window {
            width: 620; height: 360; visible: true
            StartupSettingsPage { anchors.fill: parent; pageState: testPage }
        })");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *toggle = harness.findItem(u"launchAtLoginSwitch"_s);
    // Works out the switch's centre at each click and maps it to the scene, because mouseClick()
    // expects a position in the window.
    const auto click = [&] {
        QTest::mouseClick(window, Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
    };

    // A refused write: the switch goes back to what is written, and says why.
    QFile blocker(autostart());
    ASSERT_TRUE(QDir().mkpath(pathTo(u"config"_s)));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy changed(&page, &StartupSettingsPageState::changed);
    click();
    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    EXPECT_FALSE(toggle->property("checked").toBool());
    QQuickItem *error = harness.findItem(u"startupError"_s);
    EXPECT_TRUE(error->property("text").toString().startsWith(u"Couldn't turn on starting at login: "_s));
    EXPECT_FALSE(harness.saveGrab(u"startup-page-refused"_s).isEmpty());

    ASSERT_TRUE(QFile::remove(autostart()));
    {
        // Holds back background work until the end of this block. In between, the entry must be
        // missing while the switch already shows the user's flip, which proves that the write does
        // not run on the window's thread.
        HeldWorkers held;
        click();
        settleEvents();
        EXPECT_FALSE(QFile::exists(entry())) << "the entry was written on the window's thread";
        EXPECT_TRUE(toggle->property("checked").toBool()) << "the switch went back before the entry was written";
    }
    // Waits for both the service and the error text, as the entry can be written before the page
    // has caught up.
    ASSERT_TRUE(waitUntil([&] { return loginItem.isEnabled() && error->property("text").toString().isEmpty(); }));
    EXPECT_TRUE(toggle->property("checked").toBool());
}

TEST_F(StartupSettingsPageTest, Pictures)
{
    LoginItemService loginItem(autostart(), u"/opt/tuvo/tuvo-cortivane"_s);
    StartupSettingsPageState page(loginItem, [] { return false; });
    // Shares the service with the first state and differs just in the mount answer, so the later
    // swap changes nothing else.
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

    // Changed through the state and not by a click, so the switch has to follow its binding.
    change(page, true);
    EXPECT_TRUE(toggle->property("checked").toBool());
    // The knob slides over (its own animation, after the control's position) before the picture.
    QQuickItem *knob = harness.findItem(u"switchKnob"_s);
    ASSERT_NE(knob, nullptr);
    // The right end is the track's width less the knob's: a knob 20 wide in a track of 44 stops at
    // x 24. Waiting for visualPosition alone could catch the knob on its way.
    EXPECT_TRUE(waitUntil([&] {
        return toggle->property("visualPosition").toDouble() == 1.0
            && knob->x() == knob->parentItem()->width() - knob->width();
    }));
    EXPECT_FALSE(harness.saveGrab(u"startup-page-on"_s).isEmpty());

    // Swaps the state under the open page. The page item stays the same, so the toggle found
    // earlier is still valid and has to turn disabled, although starting at login is on by now.
    harness.find(u"page"_s)->setProperty("pageState", QVariant::fromValue<QObject *>(&mounted));
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_TRUE(harness.findItem(u"temporaryMountHint"_s)->isVisible());
    EXPECT_FALSE(harness.saveGrab(u"startup-page-temporary-mount"_s).isEmpty());
}

} // namespace
} // namespace quorvel::test
