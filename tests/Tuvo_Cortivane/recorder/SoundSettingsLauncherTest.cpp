/*
 * Checks which sound settings program is offered and that launching it really starts it with the
 * right arguments. Each case fills two temporary folders with small shell scripts, hands the
 * folders to the launcher and compares its choice with the expected one. The chosen script then
 * leaves a record of its arguments beside itself, which the test waits for and reads. Cases with
 * no expected program end before that step, once the launcher has declined to launch.
 */
#include "TempFolderTest.h"

#include "SoundSettingsLauncher.h"
#include "EventWait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace quorvel;

namespace {

// Writes an executable that records its arguments, one per line, in "<name>.ran" beside it.
void writeFakeProgram(const QString &folder, const QString &name, bool executable = true)
{
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The record is written under a temporary name and then renamed, so once the .ran file exists
    // its content is complete.
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.ran.part\" && mv \"$0.ran.part\" \"$0.ran\"\n").toUtf8());
    // The script must be closed before it is launched, because Linux refuses to execute a file
    // that is still open for writing.
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
}

struct LauncherCase
{
    const char *name;
    std::vector<const char *> executables;
    std::vector<const char *> notExecutable;
    const char *expectedProgram; // nullptr: nothing offered
    std::vector<const char *> expectedArguments;
};

QStringList texts(const std::vector<const char *> &items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

class SoundSettingsLauncherTest : public test::TempFolderTest, public ::testing::WithParamInterface<LauncherCase>
{
};

} // namespace

TEST_P(SoundSettingsLauncherTest, PicksTheFirstInstalledProgram)
{
    const LauncherCase &c = GetParam();
    // Two folders on the search path, as in PATH: a program in either counts.
    const QString first = pathTo(QStringLiteral("bin"));
    const QString second = pathTo(QStringLiteral("usr-bin"));
    QDir().mkpath(first);
    QDir().mkpath(second);
    const QStringList executables = texts(c.executables);
    // Even positions go to the first folder and odd ones to the second: in AllThree,
    // systemsettings at index 1 lands in usr-bin and the other two in bin.
    for (int i = 0; i < executables.size(); ++i)
        writeFakeProgram(i % 2 ? second : first, executables[i]);
    // These files go into the first folder, so a launcher that looked at names alone would come
    // upon them.
    for (const QString &name : texts(c.notExecutable))
        writeFakeProgram(first, name, false);
    const QStringList expectedArguments = texts(c.expectedArguments);

    const SoundSettingsLauncher launcher({first, second});
    const std::optional<SoundSettingsProgram> found = launcher.installed();
    if (!c.expectedProgram) {
        EXPECT_FALSE(found.has_value());
        EXPECT_FALSE(launcher.isAvailable());
        EXPECT_FALSE(launcher.launch());
        return;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(QFileInfo(found->program).fileName(), QString::fromUtf8(c.expectedProgram));
    EXPECT_TRUE(QFileInfo(found->program).isAbsolute());
    EXPECT_EQ(found->arguments, expectedArguments);

    ASSERT_TRUE(launcher.launch());
    // The script builds the record's name from its own path, so the record appears beside the
    // program that was found.
    const QString ran = found->program + QStringLiteral(".ran");
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(ran); }, 10000)) << "the program was not started";
    QFile record(ran);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QString arguments = QString::fromUtf8(record.readAll());
    // With no arguments, printf still applies its format once and writes a lone newline; with
    // "sound" the record is "sound" and a newline.
    EXPECT_EQ(arguments, expectedArguments.isEmpty() ? QStringLiteral("\n") : expectedArguments.join(u'\n') + u'\n');
}

// The cases list programs in a different order from the expected preference, so the choice cannot
// simply follow creation order. The last argument turns each case's name into the test's suffix,
// so names must be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundSettingsLauncherTest,
    ::testing::Values(
        LauncherCase{"AllThree", {"pavucontrol", "systemsettings", "gnome-control-center"}, {}, "gnome-control-center", {"sound"}},
        LauncherCase{"KdeBeforePavucontrol", {"pavucontrol", "systemsettings"}, {}, "systemsettings", {"kcm_pulseaudio"}},
        LauncherCase{"PavucontrolAlone", {"pavucontrol"}, {}, "pavucontrol", {}},
        LauncherCase{"NotExecutableIsNotInstalled", {"pavucontrol"}, {"gnome-control-center"}, "pavucontrol", {}},
        LauncherCase{"NothingInstalled", {}, {"gnome-control-center"}, nullptr, {}},
        LauncherCase{"OtherProgramsOnly", {"alsamixer", "gnome-sound"}, {}, nullptr, {}}),
    [](const auto &info) { return std::string(info.param.name); });
