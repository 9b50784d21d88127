// Runs every benchmark the build lists once in its shortest form, a few at a time, each with a home and a
// temporary folder of its own, and fails when one does not end with its figures: it names each such benchmark
// with why and its last lines. Speed is the benchmarks' own business: nothing here compares a figure.
//   tuvo-bench-short-runs <list written by bench/CMakeLists.txt> [benchmarks at once, default 2]
#include "BenchShortRun.h"
#include "TestEnvironment.h"

#include "processes/ChildRun.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::bench;

namespace {

// Far past the longest shortest run (about a minute in the debug build): one that hangs is named and ended
// before ctest's own limit ends everything unnamed.
constexpr int kRunLimitMs = 600000;
constexpr int kReportedLines = 25;

// The quick flags are the build's; where the figures go is the run's.
QStringList argumentsOf(const ShortRun &run, const QString &figures)
{
    QStringList arguments = run.arguments;
    if (run.googleBenchmark)
        arguments << QStringLiteral("--benchmark_out=") + figures << QStringLiteral("--benchmark_out_format=json");
    return arguments;
}

class Running
{
public:
    Running(const ShortRun &run, std::function<void(Running &)> ended)
        : m_run(run)
        , m_ended(std::move(ended))
        , m_home(QDir(QDir::tempPath()).filePath(QStringLiteral("bench-%1-XXXXXX").arg(run.name)))
    {
        m_limit.setSingleShot(true);
        m_limit.setInterval(kRunLimitMs);
        QObject::connect(&m_limit, &QTimer::timeout, &m_limit, [this] {
            m_end.timedOut = true;
            m_child.signalAll(SIGKILL);
        });
        QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this] { m_end.output += m_process.readAll(); });
        QObject::connect(&m_process, &QProcess::finished, &m_process, [this](int status, QProcess::ExitStatus how) {
            m_limit.stop();
            m_end.output += m_process.readAll();
            m_end.exitStatus = status;
            m_end.crashed = how == QProcess::CrashExit && !m_end.timedOut;
            finish();
        });
        QObject::connect(&m_process, &QProcess::errorOccurred, &m_process, [this](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            m_end.startProblem = m_process.errorString();
            finish();
        });
    }

    void start()
    {
        m_clock.start();
        if (!m_home.isValid()) {
            m_end.startProblem = QStringLiteral("no temporary folder for its home");
            QTimer::singleShot(0, &m_process, [this] { finish(); });
            return;
        }
        m_figures = QDir(m_home.path()).filePath(QStringLiteral("figures.json"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        test::giveHomeOfItsOwn(environment, m_home.path());
        // The temporary folder stays the suite's, as every test has it: what a benchmark leaves there fails the
        // suite's check, and the sockets the launched app's bus and keyring make there stay within their length.
        environment.insert(QStringLiteral("TMPDIR"), QDir::tempPath());
        // Benchmarks that launch the app give it a display of their own; the rest draw offscreen.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(m_home.path());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_child = ChildRun::prepare(m_process);
        m_limit.start();
        m_process.start(m_run.program, argumentsOf(m_run, m_figures));
        m_child.pid = m_process.processId();
    }

    const ShortRun &run() const { return m_run; }
    const RunEnd &end() const { return m_end; }
    double seconds() const { return double(m_clock.elapsed()) / 1000; }
    // Processes the benchmark started and left behind (ended here).
    qsizetype leftBehind() const { return m_leftBehind; }

private:
    void finish()
    {
        const QList<qint64> left = m_child.livePids();
        m_leftBehind = left.size();
        m_child.signalAll(SIGKILL);
        QFile figures(m_figures);
        if (figures.open(QIODevice::ReadOnly))
            m_end.figures = figures.readAll();
        m_ended(*this);
    }

    ShortRun m_run;
    std::function<void(Running &)> m_ended;
    QTemporaryDir m_home;
    QString m_figures;
    QProcess m_process;
    ChildRun m_child;
    QTimer m_limit;
    QElapsedTimer m_clock;
    RunEnd m_end;
    qsizetype m_leftBehind = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s <list of benchmarks> [benchmarks at once]\n", argv[0]);
        return 2;
    }
    QFile listFile(arguments.at(1));
    if (!listFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(1)));
        return 2;
    }
    QString problem;
    const QList<ShortRun> runs = readShortRuns(listFile.readAll(), problem);
    if (!problem.isEmpty() || runs.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.isEmpty() ? "the list names no benchmark" : qPrintable(problem));
        return 2;
    }
    const int atOnce = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 2;

    qsizetype next = 0;
    int running = 0;
    QStringList failed;
    std::vector<std::unique_ptr<Running>> started;
    std::function<void()> startMore;
    const auto ended = [&](Running &done) {
        const QString why = verdict(done.run(), done.end());
        const QString left = done.leftBehind() > 0
                                 ? QStringLiteral(" (%1 processes it left running ended)").arg(done.leftBehind())
                                 : QString();
        if (why.isEmpty()) {
            std::printf("ok      %s, %.1f s%s\n", qPrintable(done.run().name), done.seconds(), qPrintable(left));
        } else {
            failed.append(done.run().name);
            const QString lines = lastLines(done.end().output, kReportedLines);
            std::printf("FAILED  %s, %.1f s%s: %s; %s\n", qPrintable(done.run().name), done.seconds(), qPrintable(left),
                        qPrintable(why), lines.isEmpty() ? "it printed nothing" : qPrintable(u"its last lines:\n"_s + lines));
        }
        std::fflush(stdout);
        --running;
        // Not from inside the process's own signal: the next start and the final quit wait for the loop.
        QTimer::singleShot(0, startMore);
    };
    startMore = [&] {
        while (running < atOnce && next < runs.size()) {
            started.push_back(std::make_unique<Running>(runs.at(next++), ended));
            ++running;
            started.back()->start();
        }
        if (running == 0)
            QCoreApplication::quit();
    };
    QTimer::singleShot(0, startMore);
    application.exec();

    if (!failed.isEmpty()) {
        std::printf("%lld of %lld benchmarks did not end with their figures: %s\n", qlonglong(failed.size()),
                    qlonglong(runs.size()), qPrintable(failed.join(QStringLiteral(", "))));
        return 1;
    }
    std::printf("every one of the %lld benchmarks ended with its figures\n", qlonglong(runs.size()));
    return 0;
}
