#pragma once

#include "AppLaunch.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>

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

} // namespace quorvel::test
