#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>

namespace quorvel::test {

// Processes of this user alive now (zombies aside) whose environment holds `variable`=`tag`: a test's
// stand-ins and all they started, wherever they went (another group, a session of their own).
inline QList<qint64> processesTagged(const QByteArray &variable, const QString &tag)
{
    QList<qint64> found;
    const QByteArray entry = variable + '=' + tag.toLatin1();
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || line.size() < close + 3 || line.at(close + 2) == 'Z')
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(entry))
            found.append(pid);
    }
    return found;
}

} // namespace quorvel::test
