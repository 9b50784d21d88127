#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

// Finding the web address a note was made from (see JournalEntry::sharedURL).
namespace quorvel::SharedLink {

// The trimmed candidate as an http(s) address with a host, or nothing.
std::optional<QUrl> webURL(const std::optional<QString> &candidate);
// The address of the first "🔗 **Link:** https://…" line.
std::optional<QString> linkLineURLString(const QString &text);
// The first http(s) address in the text, stopping before whitespace or ")".
std::optional<QString> firstWebURLString(const QString &text);
// Drops trailing sentence punctuation, quotes and unbalanced closing parentheses.
QString trimmingTrailingURLPunctuation(QString text);

} // namespace quorvel::SharedLink
