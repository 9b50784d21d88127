#include "TuvoActionsDemoLog.h"

#include "DemoWindowClose.h"

namespace quorvel {

void TuvoActionsDemoLog::check(bool ok, const QString &text)
{
    line((ok ? QStringLiteral("  PASS ") : QStringLiteral("  FAIL ")) + text);
    ++(ok ? m_passed : m_failed);
}

void TuvoActionsDemoLog::stopped()
{
    line(EntryPageDemo::windowClosedLine());
    ++m_failed;
}

void TuvoActionsDemoLog::finish(bool dark)
{
    finish(reportName(dark));
}

void TuvoActionsDemoLog::finish(const QString &fileName)
{
    line(QStringLiteral("RESULT %1 PASS, %2 FAIL").arg(m_passed).arg(m_failed));
    // The verdicts already reached the console line by line; a missing file tells the reader.
    writeProbeReport(lines(), fileName);
}

QString TuvoActionsDemoLog::reportName(bool dark)
{
    return dark ? QStringLiteral("entry-actions-dark.txt") : QStringLiteral("entry-actions.txt");
}

} // namespace quorvel
