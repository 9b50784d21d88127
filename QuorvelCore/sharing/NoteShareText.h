#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace quorvel {

// The user's own words in the stored text of a note captured by sharing a link. Pure.
namespace NoteShareText {

// Drops a leading "# " title line, link lines ("🔗…"), "---", a "*Shared from…*" footer and a line that is
// only the link's address; the rest joined and trimmed. Nothing when nothing is left.
std::optional<QString> userNote(const QString &rawContent, const std::optional<QUrl> &link);

} // namespace NoteShareText

} // namespace quorvel
