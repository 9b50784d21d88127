#include "processes/ChildRun.h"

#include "processes/AwaitedChildren.h"
#include "processes/ChildSubreaper.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <csignal>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

// Runs in the child between fork and exec: only async-signal-safe calls.
void becomeChildRun(pid_t parent)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The app ended between the fork and the line above: nobody would ever stop this child.
    if (::getppid() != parent)
        ::_exit(127);
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &fallback, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

struct ProcStat
{
    char state = 0;
    qint64 parent = 0;
    qint64 group = 0;
};

// From /proc/<pid>/stat: the state letter, the parent and the process group (the name may hold spaces and brackets).
std::optional<ProcStat> readStat(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 3 || fields[0].isEmpty())
        return std::nullopt;
    return ProcStat{fields[0][0], fields[1].toLongLong(), fields[2].toLongLong()};
}

bool carriesMarker(qint64 pid, const QByteArray &entry)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray environment = file.readAll();
    for (const QByteArray &variable : environment.split('\0'))
        if (variable == entry)
            return true;
    return false;
}

} // namespace

ChildRun ChildRun::prepare(QProcess &process)
{
    ChildRun run;
    run.marker = QUuid::createUuid().toString(QUuid::Id128);
    QProcessEnvironment environment = process.processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(markerVariable), run.marker);
    // A helper's run is ended with the app, whatever the app's own environment lets live on.
    environment.remove(QString::fromLatin1(ChildSubreaper::mayOutliveVariable));
    process.setProcessEnvironment(environment);
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] { becomeChildRun(parent); });
    AwaitedChildren::follow(process);
    return run;
}

QList<qint64> ChildRun::livePids() const
{
    QList<qint64> carriers;
    QList<qint64> group;
    bool groupIsOurs = false;
    // Every live process of this user and its parent, for the descendants that left the run's marks.
    QList<std::pair<qint64, qint64>> parents;
    if (marker.isEmpty())
        return carriers;
    const QByteArray entry = QByteArray(markerVariable) + '=' + marker.toLatin1();
    const uid_t me = ::getuid();
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool number = false;
        const qint64 candidate = name.toLongLong(&number);
        if (!number)
            continue;
        struct stat info = {};
        if (::stat(QFile::encodeName(QStringLiteral("/proc/") + name).constData(), &info) != 0 || info.st_uid != me)
            continue;
        const std::optional<ProcStat> stat = readStat(candidate);
        if (!stat || stat->state == 'Z' || stat->state == 'X')
            continue;
        parents.append({candidate, stat->parent});
        const bool carries = carriesMarker(candidate, entry);
        const bool inGroup = pid > 0 && stat->group == pid;
        if (inGroup) {
            group.append(candidate);
            groupIsOurs = groupIsOurs || carries;
        } else if (carries) {
            carriers.append(candidate);
        }
    }
    // The group counts only while one of its members carries the marker: a group id left empty can come
    // back as another program's.
    if (groupIsOurs)
        carriers += group;
    // A descendant that started a session of its own and cleared its environment is still the child of one of
    // them while that one lives.
    QSet<qint64> found(carriers.cbegin(), carriers.cend());
    for (bool grew = !found.isEmpty(); grew;) {
        grew = false;
        for (const auto &[child, parent] : std::as_const(parents))
            if (found.contains(parent) && !found.contains(child)) {
                found.insert(child);
                carriers.append(child);
                grew = true;
            }
    }
    return carriers;
}

void ChildRun::signalAll(int signal) const
{
    for (const qint64 member : livePids())
        ::kill(pid_t(member), signal);
}

} // namespace quorvel
