/*
 * Formats check results and picture notes as report lines, and passes finished reports on to be
 * written. A script makes one log, hands it to each check, and writes its lines at the end; the
 * verdicts themselves live in the caller's flag or counters.
 */
#include "EntryPageDemoReport.h"

#include "WindowSnapshot.h"

namespace quorvel::EntryPageDemo {

QString truthText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString logTag()
{
    return QStringLiteral("🧪 [entry-page-demo] ");
}

ProbeReport makeLog()
{
    return ProbeReport(logTag());
}

void expect(bool ok, const QString &message, ProbeReport &lines, bool &allPassed)
{
    lines.log((ok ? QStringLiteral("PASS ") : QStringLiteral("FAIL ")) + message);
    // The flag is only ever cleared, so one failure outlasts later passes and the caller must
    // start it at true.
    if (!ok)
        allPassed = false;
}

void tally(bool ok, const QString &message, ProbeReport &lines, int &passed, int &failed)
{
    lines.log((ok ? QStringLiteral("  PASS ") : QStringLiteral("  FAIL ")) + message);
    // The conditional yields the counter itself, so exactly one of the two goes up.
    ++(ok ? passed : failed);
}

QString pictureLine(const QString &name, const QQuickWindow *window)
{
    // A null window does not count as hidden and gets the ordinary picture line.
    if (window && !WindowSnapshot::isShown(window))
        return QStringLiteral("  (no picture snapshots/%1.png: the window is not shown)").arg(name);
    return QStringLiteral("  (picture: snapshots/%1.png)").arg(name);
}

void snapshot(const QString &name, QQuickWindow *window, ProbeReport &lines)
{
    if (window)
        WindowSnapshot::writePNG(window, name);
    lines.log(pictureLine(name, window));
}

void writeReport(const QStringList &lines, const QString &fileName)
{
    // The demonstrations never stop over their report: a missing or old file tells the reader.
    writeProbeReport(lines, fileName);
}

} // namespace quorvel::EntryPageDemo
