#pragma once

#include "ProbeFrame.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel {

// The assistant-actions demonstration's lines: each printed at once behind its tag and kept, verdicts
// counted, and the whole run written as one report at the end.
class TuvoActionsDemoLog
{
public:
    static inline const QString tag = QStringLiteral("🧪 [entry-actions] ");

    TuvoActionsDemoLog() : m_report(tag) { }

    void line(const QString &text) { m_report.log(text); }
    // "  PASS <text>" or "  FAIL <text>", counted.
    void check(bool ok, const QString &text);
    // The run stopped before its end (its window was closed): the line saying so, counted as a failure, so the
    // RESULT line never reads as a pass.
    void stopped();
    // "RESULT <passed> PASS, <failed> FAIL", then the lines as `reportName(dark)` in the report folder,
    // written whole; a report that cannot be written leaves only the console lines.
    void finish(bool dark);
    // The same under another report name.
    void finish(const QString &fileName);

    // "entry-actions.txt", or "entry-actions-dark.txt" under a dark appearance.
    static QString reportName(bool dark);

    const QStringList &lines() const { return m_report.lines(); }
    qint64 passed() const { return m_passed; }
    qint64 failed() const { return m_failed; }

private:
    ProbeReport m_report;
    qint64 m_passed = 0;
    qint64 m_failed = 0;
};

} // namespace quorvel
