#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace quorvel {

// How long ago `date` was, seen from `now`, in the locale's own words with named forms and full unit
// names ("yesterday", "2 hours ago", "last week"), through ICU. The largest whole unit wins.
QString namedRelativeDate(const QDateTime &date, const QDateTime &now, const QString &localeId);

} // namespace quorvel
