#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace quorvel {

// Trace lines of the island's panels and the hover readers, on standard error only with
// "--debug-island-trace". Callers check enabled() first.
namespace IslandTrace {

inline constexpr auto traceSwitch = u"--debug-island-trace";

bool enabledFor(const QStringList &arguments);
// Decided once from the process's arguments.
bool enabled();
// "🏝️ <seconds since 2001-01-01 with three decimals> <message>"
QString line(const QDateTime &at, const QString &message);
void write(const QString &message);
// A finished line, as it stands (to the test sink when one is set).
void writeLine(const QString &line);

QString text(QPointF point);
QString text(QRectF rect);

// Tests see the lines and switch the trace on without a launch argument.
void setForTesting(bool enabled, std::function<void(QString)> sink);

} // namespace IslandTrace

} // namespace quorvel
