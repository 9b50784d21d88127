#pragma once

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel::test {

// What a test's child program printed, one line a finding, once it ended or a generous ceiling passed.
struct ChildRun
{
    bool finished = false;
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

inline ChildRun runChild(const QString &program, const QProcessEnvironment &environment, const QStringList &arguments = {},
                         int ceilingMs = 180000)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    ChildRun run;
    run.finished = child.waitForFinished(ceilingMs);
    if (!run.finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    run.exitCode = child.exitCode();
    run.lines = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(u'\n');
    run.errors = QString::fromLocal8Bit(child.readAllStandardError());
    return run;
}

} // namespace quorvel::test
