#pragma once

#include "AppLaunch.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace quorvel::test {

inline QStringList reportLines(const AppLaunch &launch, const QString &name)
{
    return AppLaunch::contents(launch.snapshot(name)).split(u'\n');
}

// Every file under a folder, as paths relative to it.
inline QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    return files;
}

// A probe launch that ran to its quit; answers false (with the output) when it did not.
inline ::testing::AssertionResult ranToItsQuit(AppLaunch &launch)
{
    if (launch.waitForQuit())
        return ::testing::AssertionSuccess();
    launch.stop();
    return ::testing::AssertionFailure() << "the probe did not quit:\n" << launch.output().toStdString();
}

// The preferences of someone who has used the app before, holding what every start of the app writes
// (its answered consent, its shortcuts, the first run done by the account signed in, if any) and neither the
// day it was last opened nor a companion's place.
inline const QString preferencesFile = QStringLiteral("xdg_config_home/Quorvel/preferences.conf");
inline QByteArray usersPreferences(const QByteArray &signedInUserId = {})
{
    return "[General]\nanalytics_consent_granted=false\nmac.analyticsConsent.answered=true\nmac.firstRun.completed.v1=true\n"
        + (signedInUserId.isEmpty() ? QByteArray() : "mac.firstRun.completedUserIDs.v1=" + signedInUserId + '\n')
        + "mac.sandboxMigration.completed.v1=true\n"
          "shortcuts%252FcallTuvo=Meta+Shift+C\nshortcuts%252FpolishSelection=Meta+Shift+P\n"
          "shortcuts%252FreadAloud=Meta+Shift+R\nshortcuts%252FsaveCopiedLink=Meta+Shift+S\n"
          "shortcuts%252FstartDictation=Meta+Shift+D\nshortcuts%252FstartMeetingRecording=Meta+Shift+M\n"
          "shortcuts%252FtoggleFocusTimer=Meta+Shift+T\n";
}

inline void seedUsersPreferences(AppLaunch &launch, const QByteArray &signedInUserId = {})
{
    QDir().mkpath(launch.homeFile(QStringLiteral("xdg_config_home/Quorvel")));
    QFile file(launch.homeFile(preferencesFile));
    if (file.open(QIODevice::WriteOnly))
        file.write(usersPreferences(signedInUserId));
}

// A probe leaves the file byte for byte as it found it.
inline void expectUsersPreferencesUntouched(const AppLaunch &launch, const QByteArray &signedInUserId = {})
{
    QFile file(launch.homeFile(preferencesFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), usersPreferences(signedInUserId).toStdString());
}

} // namespace quorvel::test
