#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QPointF>
#include <QtCore/QString>

#include <cstdio>

// What a test's child program tells its test: one line "<name> <value>" a finding, flushed at once so the test
// reads it even if the child is killed next (ChildRun reads them back).
namespace quorvel::test::child {

inline void print(const char *name, const QByteArray &value)
{
    std::printf("%s %s\n", name, value.constData());
    std::fflush(stdout);
}

inline void print(const char *name, const char *value)
{
    print(name, QByteArray(value));
}

inline void print(const char *name, const QString &value)
{
    print(name, value.toLocal8Bit());
}

// A point as "x,y".
inline QByteArray text(QPointF point)
{
    return QByteArray::number(point.x()) + ',' + QByteArray::number(point.y());
}

} // namespace quorvel::test::child
