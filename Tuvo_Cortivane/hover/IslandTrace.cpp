/*
 * Formats trace lines and writes them to standard error or to a sink set by a test. write() stamps
 * a message through line() and passes it to writeLine(), neither of which checks enabled(). One
 * function-local override, when set, takes precedence over the launch arguments.
 */
#include "IslandTrace.h"

#include "support/DateCoding.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::IslandTrace {

namespace {

struct TraceOverride
{
    bool enabled = false;
    std::function<void(QString)> sink;
};

std::optional<TraceOverride> &traceOverride()
{
    static std::optional<TraceOverride> value;
    return value;
}

QString number(qreal value)
{
    return QString::number(value, 'g', 12);
}

} // namespace

bool enabledFor(const QStringList &arguments)
{
    // Matches a whole argument, so the switch with a value attached does not count.
    return arguments.contains(QString::fromUtf16(traceSwitch));
}

bool enabled()
{
    // Asked before the cached answer, so an override works even after that answer was fixed.
    if (traceOverride())
        return traceOverride()->enabled;
    static const bool fromArguments = enabledFor(QCoreApplication::arguments());
    return fromArguments;
}

QString line(const QDateTime &at, const QString &message)
{
    const double seconds = DateCoding::toReferenceSeconds(at);
    return u"🏝️ "_s + QString::asprintf("%.3f", seconds) + u" "_s + message;
}

void write(const QString &message)
{
    writeLine(line(QDateTime::currentDateTimeUtc(), message));
}

void writeLine(const QString &text)
{
    if (traceOverride() && traceOverride()->sink) {
        traceOverride()->sink(text);
        return;
    }
    const QByteArray bytes = (text + u"\n"_s).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString text(QPointF point)
{
    return u"{"_s + number(point.x()) + u", "_s + number(point.y()) + u"}"_s;
}

QString text(QRectF rect)
{
    // A 300x40 rectangle at (10, 20) reads "{{10, 20}, {300, 40}}".
    return u"{"_s + text(rect.topLeft()) + u", {"_s + number(rect.width()) + u", "_s + number(rect.height()) + u"}}"_s;
}

void setForTesting(bool enabled, std::function<void(QString)> sink)
{
    // Replaces flag and sink together; with an empty sink, lines still go to standard error.
    traceOverride() = TraceOverride{enabled, std::move(sink)};
}

} // namespace quorvel::IslandTrace
