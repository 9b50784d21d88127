/*
 * Changes to the list of runs are made by reading all rows, altering them in memory and handing
 * the whole list to a background writer. Reads take the writer's unsettled content before the
 * disk's, so a change builds on the one before it even when that is not written yet. The first row
 * of this process also raises a flag that makes the writer's worker take a lock file named after
 * the pid. Other processes judge by that lock whether a row's process still runs, and clean-up
 * removes lock files nobody holds.
 */
#include "processes/ChildRunFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>

#include "support/Logger.h"
#include "support/OwnerLock.h"
#include "support/StoredFile.h"

#include <algorithm>
#include <map>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Bytes that are not a JSON array give no rows rather than an error, and a missing field takes its
// type's default: an empty string, pid 0 or an invalid date.
QList<ChildRunFile::Entry> rowsOf(const QByteArray &bytes)
{
    QList<ChildRunFile::Entry> entries;
    const QJsonArray rows = QJsonDocument::fromJson(bytes).array();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        ChildRunFile::Entry entry;
        entry.run.marker = row.value(u"marker"_s).toString();
        entry.run.pid = row.value(u"pid"_s).toInteger();
        entry.kind = row.value(u"kind"_s).toString();
        entry.owner = row.value(u"owner"_s).toString();
        entry.startedAt = QDateTime::fromString(row.value(u"started_at"_s).toString(), Qt::ISODateWithMs);
        // An absent app_pid reads as 0, which heldByRunningCopy() answers with false, so such a
        // row counts as a leftover.
        entry.appPid = row.value(u"app_pid"_s).toInteger();
        // A row without its marker could only be matched by pid, which another program may have now.
        if (!entry.run.marker.isEmpty())
            entries.append(entry);
    }
    return entries;
}

} // namespace

ChildRunFile::ChildRunFile(QString path)
    : m_path(std::move(path))
    , m_writer(std::make_unique<LatestFileWriter>())
{
    // On the writer's worker: the lock is held before a row of this process reaches the disk.
    m_writer->setBeforeWrites([this] {
        // Checked before writes rather than once, so a lock that could not be taken is tried
        // again. A process that only removes rows never sets the flag and takes no lock.
        if (m_holdWanted)
            holdForThisProcess();
    });
    // A failed write is only logged; add() and remove() have returned by then and their callers
    // are not told.
    m_writer->setOutcome([](bool allKept) {
        if (!allKept)
            Logger(u"ChildRuns"_s).warning(u"⚠️", u"Couldn't write the file of the runs under way"_s);
    });
}

ChildRunFile::~ChildRunFile() = default;

void ChildRunFile::waitForWrites() const
{
    m_writer->wait();
}

QString ChildRunFile::standardPath()
{
    // A relative XDG_STATE_HOME counts as unset: "/data/state" gives
    // /data/state/Quorvel/child-runs.json, while "state" falls back to the folder under home.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + u"/.local/state"_s;
    return state + u"/Quorvel/child-runs.json"_s;
}

ChildRunFile &ChildRunFile::shared()
{
    // Never destroyed, so the wait in the destructor does not happen for this object; code that
    // needs the last change on disk calls waitForWrites().
    static auto *file = new ChildRunFile(standardPath());
    return *file;
}

// The outer optional is empty when nothing is pending, and the disk is read; the inner one is
// empty when the pending change leaves no content, which means no rows.
QList<ChildRunFile::Entry> ChildRunFile::entries() const
{
    // What this process asked for and the disk may not hold yet is the file as the writer will leave it.
    if (const std::optional<std::optional<QByteArray>> unsettled = m_writer->unsettled(m_path))
        return *unsettled ? rowsOf(**unsettled) : QList<Entry>();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return rowsOf(file.readAll());
}

QString ChildRunFile::lockPathOf(qint64 appPid) const
{
    // For /s/child-runs.json and pid 4321 this is /s/child-runs-4321.lock. removeUnheldLocks()
    // takes the pid back out of that name, so both must change together.
    return QFileInfo(m_path).absolutePath() + u"/child-runs-%1.lock"_s.arg(appPid);
}

void ChildRunFile::holdForThisProcess() const
{
    // Held until the process ends: the kernel lets go of it then, however the process ends.
    static QMutex mutex;
    // Keyed by path because objects for different run files may live in one process, each file
    // with its own lock beside it.
    static auto *held = new std::map<QString, OwnerLock>;
    const QString path = lockPathOf(::getpid());
    const QMutexLocker guard(&mutex);
    if ((held->count(path) == 0 || !held->at(path).isHeld()) && StoredFile::ensureFolder(QFileInfo(path).absolutePath()))
        (*held)[path] = OwnerLock(path);
}

void ChildRunFile::add(Entry entry)
{
    if (entry.appPid == 0)
        entry.appPid = ::getpid();
    // Set before write() submits the row: the worker may start at once, and without the flag the
    // row could reach the disk with no lock held.
    if (entry.appPid == ::getpid())
        m_holdWanted = true;
    QList<Entry> all = entries();
    // Adding a marker again replaces its row and moves it to the end. This comes before the
    // append, which moves `entry` away.
    all.removeIf([&entry](const Entry &other) { return other.run.marker == entry.run.marker; });
    all.append(std::move(entry));
    write(all);
}

bool ChildRunFile::heldByRunningCopy(const Entry &entry) const
{
    if (entry.appPid <= 0 || entry.appPid == ::getpid())
        return false;
    // A pid is another program's once its process ended; the lock went with that process.
    return OwnerLock::isHeldAt(lockPathOf(entry.appPid));
}

void ChildRunFile::remove(const QString &marker)
{
    // The owners are noted first, since the rows that name them are gone after the removal.
    QList<Entry> all = entries();
    QList<qint64> owners;
    for (const Entry &entry : std::as_const(all))
        if (entry.run.marker == marker)
            owners.append(entry.appPid);
    if (all.removeIf([&marker](const Entry &entry) { return entry.run.marker == marker; }) == 0)
        return;
    write(all);
    // A dead process's lock file goes with its last row.
    for (const qint64 owner : std::as_const(owners)) {
        // With rows A and B of ended process 900, removing A keeps its lock file and removing B
        // lets it go.
        const bool hasRows = std::any_of(all.cbegin(), all.cend(), [owner](const Entry &entry) { return entry.appPid == owner; });
        if (!hasRows && owner != ::getpid())
            OwnerLock::removeIfUnheld(lockPathOf(owner));
    }
}

void ChildRunFile::removeUnheldLocks() const
{
    const QList<Entry> all = entries();
    const QDir folder = QFileInfo(m_path).absoluteDir();
    for (const QString &name : folder.entryList({u"child-runs-*.lock"_s}, QDir::Files | QDir::Hidden)) {
        bool isNumber = false;
        // "child-runs-" is 11 characters and ".lock" is 5, 16 together: "child-runs-4321.lock" has
        // 20, so 4 are taken from position 11, "4321".
        const qint64 pid = name.mid(11, name.size() - 16).toLongLong(&isNumber);
        if (!isNumber || pid == ::getpid()
            || std::any_of(all.cbegin(), all.cend(), [pid](const Entry &entry) { return entry.appPid == pid; }))
            continue;
        OwnerLock::removeIfUnheld(folder.filePath(name));
    }
}

void ChildRunFile::write(const QList<Entry> &entries) const
{
    // An empty list is submitted as no content instead of an empty array; entries() understands
    // both as no rows.
    if (entries.isEmpty()) {
        m_writer->submit({m_path, std::nullopt});
        return;
    }
    QJsonArray rows;
    for (const Entry &entry : entries)
        rows.append(QJsonObject{{u"marker"_s, entry.run.marker},
                                {u"pid"_s, entry.run.pid},
                                {u"kind"_s, entry.kind},
                                {u"owner"_s, entry.owner},
                                {u"started_at"_s, entry.startedAt.toUTC().toString(Qt::ISODateWithMs)},
                                {u"app_pid"_s, entry.appPid}});
    m_writer->submit({m_path, QJsonDocument(rows).toJson(QJsonDocument::Compact)});
}

} // namespace quorvel
