/*
 * Turns the build's text list into ShortRun records and judges how each run ended. The parser
 * attaches every detail line to the latest bench line, so order in the list matters. The verdict
 * goes from the most basic failure to the finest, and reads figures only once the process itself
 * ended acceptably: as JSON for Google Benchmark programs, as a matching output line for others.
 * An empty string means success throughout.
 */
#include "BenchShortRun.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace quorvel::bench {

namespace {

// Why the JSON of a Google Benchmark program holds no whole figures; empty when every benchmark ran.
QString figuresProblem(const QByteArray &figures)
{
    if (figures.isEmpty())
        return QStringLiteral("it wrote no figures (--benchmark_out)");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(figures, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("its figures are not JSON: ") + error.errorString();
    // A missing key or a root that is not an object also yields an empty array here, so valid JSON
    // of the wrong shape is reported as having run nothing.
    const QJsonArray benchmarks = document.object().value(QStringLiteral("benchmarks")).toArray();
    if (benchmarks.isEmpty())
        return QStringLiteral("it ran no benchmark");
    // A benchmark can fail while the program still exits with 0, so each entry is looked at; the
    // first failed one is named.
    for (const QJsonValue &benchmark : benchmarks) {
        const QJsonObject run = benchmark.toObject();
        if (run.value(QStringLiteral("error_occurred")).toBool())
            return QStringLiteral("%1 failed: %2")
                .arg(run.value(QStringLiteral("name")).toString(), run.value(QStringLiteral("error_message")).toString());
    }
    return {};
}

} // namespace

QList<ShortRun> readShortRuns(const QByteArray &list, QString &problem)
{
    QList<ShortRun> runs;
    int number = 0;
    // Blank lines, such as the one after the final newline, are skipped but still counted, so the
    // reported number matches the file.
    for (const QByteArray &line : list.split('\n')) {
        ++number;
        if (line.isEmpty())
            continue;
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space);
        const QString value = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1));
        if (key == "bench") {
            // The name cannot hold a space but the program can: "B plain /b/my bench/B" splits
            // into four fields, and joining from the third restores "/b/my bench/B".
            const QStringList fields = value.split(QLatin1Char(' '));
            if (fields.size() >= 3 && (fields.at(1) == QLatin1String("google") || fields.at(1) == QLatin1String("plain"))) {
                runs.append(ShortRun{.name = fields.at(0),
                                     .program = fields.mid(2).join(QLatin1Char(' ')),
                                     .googleBenchmark = fields.at(1) == QLatin1String("google")});
                continue;
            }
        } else if (!runs.isEmpty() && key == "arg") {
            runs.last().arguments.append(value);
            continue;
        } else if (!runs.isEmpty() && key == "figure") {
            runs.last().figure = value;
            continue;
        } else if (!runs.isEmpty() && key == "over-budget-exit") {
            bool isNumber = false;
            const int status = value.toInt(&isNumber);
            if (isNumber) {
                runs.last().overBudgetExit = status;
                continue;
            }
        }
        // Every understood line has continued by now, so unknown keys, malformed values and
        // details before the first bench all end here. `problem` is not cleared on success;
        // callers pass it in empty.
        problem = QStringLiteral("line %1 of the list of benchmarks is not understood: %2")
                      .arg(number)
                      .arg(QString::fromUtf8(line));
        return runs;
    }
    return runs;
}

QString verdict(const ShortRun &run, const RunEnd &end)
{
    if (!end.startProblem.isEmpty())
        return QStringLiteral("it did not start: ") + end.startProblem;
    if (end.timedOut)
        return QStringLiteral("it did not end within its time limit");
    if (end.crashed)
        return QStringLiteral("it crashed");
    // With 3 declared, exit status 3 is let through, but the figures are still checked below.
    const bool overBudget = run.overBudgetExit && end.exitStatus == *run.overBudgetExit;
    if (end.exitStatus != 0 && !overBudget)
        return QStringLiteral("it exited with status %1").arg(end.exitStatus);
    if (run.googleBenchmark)
        return figuresProblem(end.figures);
    if (run.figure.isEmpty())
        return QStringLiteral("its figure line is not declared (FIGURE of tuvo_benchmark_short_form)");
    // Multiline lets ^ match at the start of any output line, not just the first.
    const QRegularExpression figure(run.figure, QRegularExpression::MultilineOption);
    if (!figure.isValid())
        return QStringLiteral("its figure line's pattern is not valid: ") + figure.errorString();
    if (!figure.match(QString::fromUtf8(end.output)).hasMatch())
        return QStringLiteral("it printed no figure line (/%1/)").arg(run.figure);
    return {};
}

QString lastLines(const QByteArray &output, int count)
{
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // For 30 lines and a count of 25 this starts at index 5; for 3 lines the maximum keeps the
    // start at 0.
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(QLatin1Char('\n'));
}

} // namespace quorvel::bench
