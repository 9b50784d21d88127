/*
 * Matches each line of the test sources, reduced by codeOf, against a table of patterns for
 * real-time sleeps. A match becomes a display name, which is looked up with its path among the
 * allowances; what no allowance covers becomes a problem. The allowances are read before the scan,
 * used up during it and checked for leftovers at the end, so these three steps must keep their
 * order.
 */
#include "TestSleeps.h"

#include "CallScan.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel::layout {

namespace {

struct Kind
{
    // Group 1 must be the bare function name, since nameOf reads it; other groups in a pattern
    // should stay non-capturing.
    QRegularExpression pattern;
    // The name shown and listed: `prefix`, then the pattern's first group, then "()".
    QString prefix;

    // "QTest::qSleep(3)" and a bare "qSleep(3)" both give "QTest::qSleep()", so one spelling in
    // the allowance file serves for both.
    QString nameOf(const QRegularExpressionMatch &match) const { return prefix + match.captured(1) + u"()"_s; }
};

const QList<Kind> &kinds()
{
    // The lookbehinds keep members such as clock.sleep(1) out, and those that also refuse ":" keep
    // QThread::usleep(4) from being named a second time as usleep().
    static const QList<Kind> all{
        {QRegularExpression(u"(?<![\\w.>])(?:QTest::)?(qWait|qSleep)\\s*\\("_s), u"QTest::"_s},
        {QRegularExpression(u"\\bQThread::(sleep|msleep|usleep)\\s*\\("_s), u"QThread::"_s},
        {QRegularExpression(u"(?<![\\w.>:])(?:::)?(usleep|nanosleep)\\s*\\("_s), {}},
        // The C library's sleep takes whole seconds; a clock's sleep(duration) is virtual time.
        {QRegularExpression(u"(?<![\\w.>:])(?:::)?(sleep)\\s*\\(\\s*\\d"_s), {}},
        {QRegularExpression(u"\\b(?:std::)?this_thread::(sleep_for|sleep_until)\\b"_s), u"std::this_thread::"_s},
        {QRegularExpression(u"\\bQCoro::(sleepFor|sleepUntil)\\s*\\("_s), u"QCoro::"_s},
    };
    return all;
}

const QString remedy = u"wait for the condition it means (test::waitUntil), or settle the event loop after a round "
                       "trip (test::settleEvents) to see that nothing happens"_s;

} // namespace

QList<Problem> sleepingCalls(const QString &testsRoot, const QString &allowedFile)
{
    QList<Problem> problems;
    QList<AllowedCall> allowed = readAllowedCalls(allowedFile, u"why it must pace real time"_s, problems);
    const QString root = QFileInfo(testsRoot).absoluteFilePath();
    for (const QString &path : sourceFiles(root)) {
        // The checks' own fixtures name the calls in strings.
        if (path.startsWith(u"bench/"_s) || path.startsWith(u"layout/"_s))
            continue;
        QFile file(root + u'/' + path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString code = codeOf(lines.at(i));
            if (code.isEmpty())
                continue;
            for (const Kind &kind : kinds()) {
                auto matches = kind.pattern.globalMatch(code);
                while (matches.hasNext()) {
                    const QString name = kind.nameOf(matches.next());
                    if (useAllowance(allowed, path, name))
                        continue;
                    problems.append({path, int(i + 1), u"calls %1, which sleeps for real time: %2"_s.arg(name, remedy)});
                }
            }
        }
    }
    // Only after the last file is it known which entries matched nothing.
    reportUnusedAllowances(allowed, allowedFile, problems);
    return problems;
}

} // namespace quorvel::layout
