#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace quorvel {

// When something happened, in words: "now", "5 minutes ago", "yesterday", "last week", "3 months ago".
QString relativeDateText(const QDateTime &date, const QDateTime &now);

} // namespace quorvel
