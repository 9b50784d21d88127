#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// Deep links to a note: "https://<web host>/open/note/<id>" and "quorvel://open/note/<id>".
namespace NoteLink {

// The product's web host, a build setting (TUVO_NOTE_LINK_HOST), in lower case.
QString webHost();
// The note id of a deep link; nothing for any other address (a port, user information, another
// scheme or host, an extra or missing path segment, an id that is not a UUID).
std::optional<QUuid> noteId(const QUrl &url);

} // namespace NoteLink

} // namespace quorvel
