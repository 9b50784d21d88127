#pragma once

#include <QtCore/QString>

namespace quorvel {

struct JournalEntry;

// A note as a Markdown document (title, date, summary, tasks, transcript) for sharing and copying.
// Texts go in unchanged; the date line is the full date and short time of the user's locale and zone.
QString noteMarkdownExport(const JournalEntry &entry);
// The same in a given ICU locale ("de_DE") and zone id ("Europe/Berlin"); an empty zone is the device's.
QString noteMarkdownExport(const JournalEntry &entry, const QString &locale, const QString &zoneId);

} // namespace quorvel
