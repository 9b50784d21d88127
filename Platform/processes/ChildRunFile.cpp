#include "processes/ChildRunFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvel {

ChildRunFile::ChildRunFile(QString path)
    : m_path(std::move(path))
{
}

QString ChildRunFile::standardPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + u"/.local/state"_s;
    return state + u"/Quorvel/child-runs.json"_s;
}

ChildRunFile &ChildRunFile::shared()
{
    static auto *file = new ChildRunFile(standardPath());
    return *file;
}

QList<ChildRunFile::Entry> ChildRunFile::entries() const
{
    QList<Entry> entries;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        Entry entry;
        entry.run.marker = row.value(u"marker"_s).toString();
        entry.run.pid = row.value(u"pid"_s).toInteger();
        entry.kind = row.value(u"kind"_s).toString();
        entry.owner = row.value(u"owner"_s).toString();
        entry.startedAt = QDateTime::fromString(row.value(u"started_at"_s).toString(), Qt::ISODateWithMs);
        entry.appPid = row.value(u"app_pid"_s).toInteger();
        // A row without its marker could only be matched by pid, which another program may have now.
        if (!entry.run.marker.isEmpty())
            entries.append(entry);
    }
    return entries;
}

void ChildRunFile::add(Entry entry)
{
    if (entry.appPid == 0)
        entry.appPid = ::getpid();
    QList<Entry> all = entries();
    all.removeIf([&entry](const Entry &other) { return other.run.marker == entry.run.marker; });
    all.append(std::move(entry));
    write(all);
}

bool ChildRunFile::heldByRunningCopy(const Entry &entry)
{
    if (entry.appPid <= 0 || entry.appPid == ::getpid())
        return false;
    // The pid may be another program's by now: only a process of this same executable counts.
    const QString theirs = QFileInfo(u"/proc/%1/exe"_s.arg(entry.appPid)).symLinkTarget();
    return !theirs.isEmpty() && theirs == QFileInfo(u"/proc/self/exe"_s).symLinkTarget();
}

void ChildRunFile::remove(const QString &marker)
{
    QList<Entry> all = entries();
    if (all.removeIf([&marker](const Entry &entry) { return entry.run.marker == marker; }) > 0)
        write(all);
}

void ChildRunFile::write(const QList<Entry> &entries) const
{
    if (entries.isEmpty()) {
        QFile::remove(m_path);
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
    const QString folder = QFileInfo(m_path).absolutePath();
    QDir().mkpath(folder);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    file.commit();
}

} // namespace quorvel
