#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quorvel {

class BreadcrumbLog;

// On SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT writes the signal, the stack frames and the recent
// breadcrumbs into `folder` ("crash-<pid>-<seconds>.crash", through a ".part" file so a half-written
// report is never sent), then lets the signal end the process as it would have. Only async-signal-safe
// calls run in the handler. Installing again changes the folder.
namespace CrashSignalHandler {
void install(const QString &folder, const BreadcrumbLog *breadcrumbs);
}

// What such a file holds, read back at the next start.
struct CrashFileReport
{
    int signalNumber = 0;
    QString signalName;
    qint64 crashedAtSeconds = 0;
    QStringList frames;
    // "<ms since 1970>\t<line>" each.
    QStringList breadcrumbLines;

    static std::optional<CrashFileReport> read(const QString &path);
    static QString describeSignal(int signalNumber);
};

} // namespace quorvel
