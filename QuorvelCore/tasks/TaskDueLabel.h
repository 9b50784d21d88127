#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

namespace quorvel::TaskDueLabel {

// The due day of a task row: the locale's relative word for yesterday, today and tomorrow, capitalised
// as a label; any other day as the medium date. The day is the stored UTC day, "today" the user's local
// day in `zone`, so a task due today never reads as yesterday west of UTC.
QString text(const QDateTime &scheduledDate, const QDateTime &now, const QTimeZone &zone, const QString &localeId);
// The same in the application's current locale.
QString text(const QDateTime &scheduledDate, const QDateTime &now, const QTimeZone &zone);
// An open task due before the user's today.
bool isPast(const QDateTime &scheduledDate, const QDateTime &now, const QTimeZone &zone);

} // namespace quorvel::TaskDueLabel
