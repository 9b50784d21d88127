/*
 * Runs one helper program through coroutines: start() launches it and waits for its exec, read()
 * collects its streams as they arrive, and finish() waits for the exit and returns the result. A
 * failed start, a passed limit, a flood, a cancel and a normal exit all lead to
 * ChildPrograms::end(), which ends the whole run. The object can be deleted while a coroutine is
 * suspended, so each checks a QPointer after waiting.
 */
#include "processes/ChildProgram.h"

#include "processes/ChildPrograms.h"
#include "support/Clock.h"
#include "support/Logger.h"
#include "support/SignalWake.h"

#include <QtCore/QProcess>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The bytes up to `bound`, not cutting a UTF-8 sequence in two.
QByteArray wholeCharactersWithin(const QByteArray &bytes, qsizetype bound)
{
    // With the bytes 61 C3 A9 and a bound of 2, the byte at 2 continues a character, so the cut
    // steps back to 1 and keeps only 61.
    qsizetype end = std::min(bound, bytes.size());
    if (end < bytes.size())
        while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
            --end;
    return bytes.left(end);
}

} // namespace

QCoro::Task<std::optional<QString>> awaitChildStart(QPointer<QProcess> process, Clock &clock, std::chrono::milliseconds limit)
{
    const auto late = std::make_shared<bool>(false);
    const std::unique_ptr<ClockTimer> bound = clock.singleShot(limit, [process, late] {
        if (!process || process->state() != QProcess::Starting)
            return;
        *late = true;
        process->kill();
    });
    while (process && process->state() == QProcess::Starting)
        co_await SignalWake(process.data(), &QProcess::stateChanged);
    if (!process)
        co_return u"Process operation timed out"_s;
    // Asked before the state, because the exec can complete just as the limit strikes: such a
    // child is killed again and waited for, not reported as started.
    if (*late) {
        process->kill();
        co_await awaitChildExit(process);
        co_return u"Process operation timed out"_s;
    }
    if (process->state() == QProcess::Running)
        co_return std::nullopt;
    co_return process->errorString();
}

QCoro::Task<> awaitChildExit(QPointer<QProcess> process)
{
    while (process && process->state() != QProcess::NotRunning)
        co_await SignalWake(process.data(), &QProcess::finished);
}

// The QProcess gets no parent, since Qt would then delete it with this object and its destructor
// blocks while the child runs. The destructor here hands a live one on instead.
ChildProgram::ChildProgram(QString name, Bounds bounds, Clock &clock, ChildPrograms &programs, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_bounds(bounds)
    , m_clock(clock)
    , m_programs(programs)
    , m_process(new QProcess)
{
    connect(m_process, &QProcess::readyReadStandardOutput, this, [this] { read(false); });
    connect(m_process, &QProcess::readyReadStandardError, this, [this] { read(true); });
}

ChildProgram::~ChildProgram()
{
    // Not started, or exited with what it left already being ended: nothing more to do here.
    if (m_run.marker.isEmpty() || (m_ended && m_process->state() == QProcess::NotRunning)) {
        delete m_process;
        return;
    }
    // Before its exec it carries no marker yet, so nothing else would find it.
    if (m_process->state() == QProcess::Starting)
        m_process->kill();
    // Ownership of the QProcess passes to ChildPrograms, which deletes it once it is no longer
    // running.
    m_programs.end(m_run, m_process);
}

QCoro::Task<std::optional<QString>> ChildProgram::start(std::chrono::milliseconds startLimit)
{
    const QPointer<ChildProgram> self(this);
    // Returns before a marker exists, so the destructor sees a program that was not started and
    // just deletes the QProcess.
    if (m_programs.isClosed())
        co_return notStartedWhileQuitting;
    if (m_bounds.output == 0)
        m_process->setStandardOutputFile(QProcess::nullDevice());
    if (m_bounds.errors == 0)
        m_process->setStandardErrorFile(QProcess::nullDevice());
    // Adds the marker to the environment the caller set, so it comes after that setup and before
    // the launch.
    m_run = ChildRun::prepare(*m_process);
    m_process->start();
    m_run.pid = m_process->processId();
    // Registered before the first suspension, so a quit that begins during the start already finds
    // this run.
    m_programs.follow(m_run, m_name);
    std::optional<QString> failure = co_await awaitChildStart(m_process, m_clock, startLimit);
    if (self && failure)
        m_programs.end(m_run);
    co_return failure;
}

QCoro::Task<ChildProgram::Result> ChildProgram::finish(std::optional<std::chrono::milliseconds> limit)
{
    const QPointer<ChildProgram> self(this);
    std::unique_ptr<ClockTimer> deadline;
    if (limit)
        deadline = m_clock.singleShot(*limit, [this] {
            // A program that exited just before the limit struck is not marked as timed out.
            if (m_process->state() == QProcess::NotRunning)
                return;
            m_result.timedOut = true;
            end();
        });
    co_await awaitChildExit(m_process);
    if (!self)
        co_return Result{};
    deadline.reset();
    // Fetches what arrived after the last signal. A flood found here already calls end(), and the
    // check of m_ended below then skips the second call.
    read(false);
    read(true);
    m_result.crashed = m_process->exitStatus() == QProcess::CrashExit;
    m_result.exitCode = m_process->exitCode();
    // What it left running in the background ends with it.
    if (!m_ended) {
        m_ended = true;
        m_programs.end(m_run);
    }
    Result result = m_result;
    co_return result;
}

void ChildProgram::end()
{
    m_ended = true;
    m_programs.end(m_run);
}

bool ChildProgram::isRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

void ChildProgram::read(bool errors)
{
    // A stream sent to the null device has nothing to read.
    if ((errors ? m_bounds.errors : m_bounds.output) == 0)
        return;
    // Read as it comes, whatever is kept: the pipe never fills and the program never waits on us.
    const QByteArray chunk = errors ? m_process->readAllStandardError() : m_process->readAllStandardOutput();
    bool &flooded = errors ? m_errorsFlooded : m_outputFlooded;
    if (chunk.isEmpty() || flooded)
        return;
    QByteArray &kept = errors ? m_result.errors : m_result.output;
    const qsizetype bound = errors ? m_bounds.errors : m_bounds.output;
    // Output of exactly the bound is kept whole and is no flood.
    if (kept.size() + chunk.size() <= bound) {
        kept += chunk;
        return;
    }
    // The 4 extra bytes let the cut see what follows the bound; without them a split character
    // would go unnoticed. With a bound of 10, 8 bytes kept and 100 arriving, 6 are added and the
    // 14 are cut to 10 or slightly fewer.
    kept = wholeCharactersWithin(kept + chunk.left(bound - kept.size() + 4), bound);
    flooded = true;
    m_result.flooded = true;
    Logger(u"ChildPrograms"_s)
        .warning(u"🌊", u"%1 wrote more than %2 bytes to its %3: ended"_s.arg(m_name).arg(bound).arg(errors ? u"errors"_s : u"output"_s));
    end();
}

} // namespace quorvel
