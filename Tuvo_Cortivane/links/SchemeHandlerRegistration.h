#pragma once

#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Makes the desktop send "quorvel:" links to this executable: a desktop entry that handles the scheme in
// the user's applications folder, and the default handler in the user's mimeapps.list only when none
// is set there (a handler the user chose stays).
namespace SchemeHandlerRegistration {

inline constexpr auto desktopFileName = u"tuvo-cortivane.desktop";
inline constexpr auto schemeMimeType = u"x-scheme-handler/quorvel";

// The desktop entry's text; nothing when the path cannot be written into an Exec line safely.
std::optional<QString> desktopEntry(const QString &executablePath);
// The mimeapps.list text with the default added, or nothing when a default is already set.
std::optional<QString> withDefaultHandler(const QString &mimeappsText);

// $XDG_DATA_HOME/applications/tuvo-cortivane.desktop and $XDG_CONFIG_HOME/mimeapps.list. Files are
// rewritten only when their text would change. False (and a log line) when a file could not be written.
bool registerHandler(const QString &executablePath, const QString &dataHome, const QString &configHome);
// With the user's XDG folders.
bool registerHandler(const QString &executablePath);

} // namespace SchemeHandlerRegistration

} // namespace quorvel
