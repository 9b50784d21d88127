#include "EventWait.h"
#include "HeldWorkers.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include "EntryPageDemo.h"
#include "LoginItemService.h"
#include "RelocationOffer.h"
#include "SandboxMigration.h"
#include "preferences/InMemoryPreferences.h"

#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>

namespace quorvel::test {
namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class LoginItemServiceTest : public TempFolderTest
{
protected:
    QString autostart() const { return pathTo(QStringLiteral("config/autostart")); }
};

TEST_F(LoginItemServiceTest, TheAutostartEntryIsWrittenExactlyAndRemoved)
{
    LoginItemService service(autostart(), QStringLiteral("/opt/Tuvo Cortivane/tuvo-cortivane"));
    EXPECT_EQ(service.status(), LoginItemService::Status::notRegistered);
    QSignalSpy changed(&service, &LoginItemService::statusChanged);

    runTask(service.setEnabled(true));
    EXPECT_TRUE(service.isEnabled());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(readAll(autostart() + QStringLiteral("/tuvo-cortivane.desktop")),
              QByteArray("[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=Tuvo Cortivane\n"
                         "Exec=\"/opt/Tuvo Cortivane/tuvo-cortivane\"\n"
                         "Icon=tuvo-cortivane\n"
                         "Terminal=false\n"
                         "X-GNOME-Autostart-enabled=true\n"));

    runTask(service.setEnabled(false));
    EXPECT_FALSE(service.isEnabled());
    EXPECT_FALSE(QFile::exists(service.entryPath()));
    // Turning it off again is no request and no error.
    EXPECT_NO_THROW(runTask(service.setEnabled(false)));
}

TEST_F(LoginItemServiceTest, TheEntryIsWrittenOnAWorkerAndChangesLandInTheOrderAsked)
{
    LoginItemService service(autostart(), QStringLiteral("/usr/bin/tuvo-cortivane"));
    HeldWorkers held;
    QCoro::Task<> on = service.setEnabled(true);
    QCoro::Task<> off = service.setEnabled(false);
    QCoro::Task<> onAgain = service.setEnabled(true);
    settleEvents();
    // The autostart folder may sit on a disk that stalls: the window's thread never writes it.
    EXPECT_FALSE(QDir(autostart()).exists()) << "the entry was written on the calling thread";
    EXPECT_FALSE(service.isEnabled());

    held.release();
    runTask(std::move(on));
    runTask(std::move(off));
    runTask(std::move(onAgain));
    EXPECT_TRUE(service.isEnabled());
    EXPECT_TRUE(QFile::exists(service.entryPath()));
}

TEST_F(LoginItemServiceTest, ExecQuotingKeepsAPathOneArgument)
{
    struct Case
    {
        QString path;
        QString exec;
    };
    for (const Case &c : {Case{QStringLiteral("/usr/bin/tuvo-cortivane"), QStringLiteral("\"/usr/bin/tuvo-cortivane\"")},
                          Case{QStringLiteral("/home/ann/Apps/Tuvo \"beta\" $HOME 100%.AppImage"),
                               QStringLiteral(R"("/home/ann/Apps/Tuvo \\"beta\\" \\$HOME 100%%.AppImage")")},
                          Case{QStringLiteral("/tmp/back\\slash`x`"), QStringLiteral(R"("/tmp/back\\\\slash\\`x\\`")")}})
        EXPECT_EQ(LoginItemService::quotedExecArgument(c.path), c.exec) << c.path.toStdString();
}

TEST_F(LoginItemServiceTest, AHiddenEntryIsOffAndActivationPicksUpChangesMadeElsewhere)
{
    QDir().mkpath(autostart());
    const QString entry = autostart() + QStringLiteral("/tuvo-cortivane.desktop");
    writeFile(entry, "[Desktop Entry]\nType=Application\nExec=tuvo-cortivane\nHidden=true\n");
    LoginItemService service(autostart(), QStringLiteral("/usr/bin/tuvo-cortivane"));
    EXPECT_FALSE(service.isEnabled());

    // Hidden in another group does not count.
    writeFile(entry, "[Desktop Entry]\nType=Application\nExec=tuvo-cortivane\n[Desktop Action x]\nHidden=true\n");
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(service.isEnabled());

    QFile::remove(entry);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(service.isEnabled()) << "only an activation reads again";
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(service.status(), LoginItemService::Status::notRegistered);
}

TEST_F(LoginItemServiceTest, AnEntryThatCannotBeWrittenThrowsWithTheStatusReadAgain)
{
    writeFile(pathTo(QStringLiteral("config")), "a file where the folder should be");
    LoginItemService service(autostart(), QStringLiteral("/usr/bin/tuvo-cortivane"));
    try {
        runTask(service.setEnabled(true));
        FAIL() << "no error";
    } catch (const LoginItemError &error) {
        EXPECT_TRUE(error.sentence().startsWith(u"Couldn't turn on starting at login: ")) << error.sentence().toStdString();
    }
    EXPECT_EQ(service.status(), LoginItemService::Status::notRegistered);
}

TEST_F(LoginItemServiceTest, AnAppImageStartsItselfAtLogin)
{
    qputenv("APPIMAGE", "/home/ann/Applications/Tuvo.AppImage");
    EXPECT_EQ(LoginItemService::defaultCommand(), QStringLiteral("/home/ann/Applications/Tuvo.AppImage"));
    qunsetenv("APPIMAGE");
    EXPECT_EQ(LoginItemService::defaultCommand(), QCoreApplication::applicationFilePath());
}

TEST(InertLaunchStepsTest, NoDiskImageAndTheMigrationOnlySetsItsFlag)
{
    EXPECT_FALSE(isRunningFromDiskImage());
    InMemoryPreferences preferences;
    migrateSandboxContainer(preferences);
    EXPECT_EQ(preferences.boolValue(QStringLiteral("mac.sandboxMigration.completed.v1")), true);
}

TEST(EntryPageDemoTest, TheModeFollowsTheFirstSwitchExactly)
{
    using EntryPageDemo::Mode;
    const QString program = QStringLiteral("/usr/bin/tuvo-cortivane");
    const QString flag = QStringLiteral("--demo-entry-page");
    EXPECT_EQ(EntryPageDemo::modeIn({program, flag, QStringLiteral("todos")}), Mode::todos);
    EXPECT_EQ(EntryPageDemo::modeIn({program, QStringLiteral("-v"), flag, QStringLiteral("project"), flag, QStringLiteral("title")}),
              Mode::project);
    EXPECT_EQ(EntryPageDemo::modeIn({program, flag, QStringLiteral("Todos")}), std::nullopt);
    EXPECT_EQ(EntryPageDemo::modeIn({program, flag}), std::nullopt);
    EXPECT_EQ(EntryPageDemo::modeIn({program}), std::nullopt);
    for (const Mode mode : {Mode::todos, Mode::title, Mode::focus, Mode::extras, Mode::failed, Mode::actions, Mode::handoff, Mode::project})
        EXPECT_EQ(EntryPageDemo::parseMode(EntryPageDemo::toString(mode)), mode);
}

} // namespace
} // namespace quorvel::test
