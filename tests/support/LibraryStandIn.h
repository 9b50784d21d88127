#pragma once

#include "ChildRun.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QLibrary>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <dlfcn.h>

#include <functional>
#include <vector>

// A library the app opens on first use, replaced for a child run of the test program by a stand-in found first on
// LD_LIBRARY_PATH: a process opens each table once, so the test that wants it missing runs in a child of its own.
namespace quorvel::test {

// Where a library this program can open lies (empty when it has no `function`).
inline QString pathOfLibraryWith(const QString &name, int version, const char *function)
{
    QLibrary library(name, version);
    const QFunctionPointer found = library.resolve(function);
    Dl_info where{};
    if (!found || !dladdr(reinterpret_cast<void *>(found), &where) || !where.dli_fname)
        return {};
    return QString::fromLocal8Bit(where.dli_fname);
}

struct LibraryStandIn
{
    const char *name;
    // Puts the stand-in at the path; false when it cannot.
    std::function<bool(const QString &path)> make;
};

// What stands in for a library: a file that is no library (it cannot be opened), and zlib (a real library that
// lacks the functions asked for).
inline std::vector<LibraryStandIn> libraryStandIns()
{
    const QString zlib = pathOfLibraryWith(QStringLiteral("z"), 1, "zlibVersion");
    return {
        {"a file that is no library",
         [](const QString &path) {
             QFile empty(path);
             return empty.open(QIODevice::WriteOnly);
         }},
        {"a library without its functions", [zlib](const QString &path) { return !zlib.isEmpty() && QFile::link(zlib, path); }},
    };
}

// This test program run again for `filter` (its disabled child test), with `standIn` made as `fileName` ("libpulse.so.0")
// in a folder first on LD_LIBRARY_PATH and `variable` set to 1 so that the child test knows it was started so.
// Not finished, with the reason in `errors`, when the stand-in cannot be made.
inline ChildRun runOverStandIn(const LibraryStandIn &standIn, const QString &fileName, const char *variable,
                               const QString &filter)
{
    QTemporaryDir folder;
    if (!folder.isValid() || !standIn.make(folder.filePath(fileName)))
        return ChildRun{false, -1, {}, QStringLiteral("the stand-in (%1) could not be made").arg(QLatin1String(standIn.name))};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString searched = environment.value(QStringLiteral("LD_LIBRARY_PATH"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                       searched.isEmpty() ? folder.path() : folder.path() + u':' + searched);
    environment.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    return runChild(QCoreApplication::applicationFilePath(), environment,
                    {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
}

} // namespace quorvel::test
