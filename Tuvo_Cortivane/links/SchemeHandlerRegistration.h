#pragma once

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

// Makes the desktop send "quorvel:" links to this executable: a hidden desktop entry of its own that handles
// the scheme in the user's applications folder (never the app's launcher entry, which a package or the user
// owns), and the default handler in the user's mimeapps.list only when none is set there (a handler the user
// chose stays). An entry at that path without our marker key (X-Tuvo-Cortivane-Links=true) is someone
// else's and is left alone. The entry is NoDisplay=true, Exec=<executable or $APPIMAGE> %u,
// MimeType=x-scheme-handler/quorvel;.
namespace SchemeHandlerRegistration {

inline constexpr auto desktopFileName = u"tuvo-cortivane-links.desktop";
// The line that marks an entry as written here.
inline constexpr auto markerLine = u"X-Tuvo-Cortivane-Links=true";
inline constexpr auto schemeMimeType = u"x-scheme-handler/quorvel";

// The desktop entry's text; nothing when the path cannot be written into an Exec line safely.
std::optional<QString> desktopEntry(const QString &executablePath);
// The mimeapps.list text with the default added, or nothing when a default is already set.
std::optional<QString> withDefaultHandler(const QString &mimeappsText);

// $XDG_DATA_HOME/applications/tuvo-cortivane-links.desktop and $XDG_CONFIG_HOME/mimeapps.list. Files are
// rewritten only when their text would change, and the entry only when it carries the marker. False (and a
// log line) when a file could not be written or the entry is not ours. `executablePath`: what the desktop
// runs (the AppImage itself under an AppImage, LoginItemService::defaultCommand).
bool registerHandler(const QString &executablePath, const QString &dataHome, const QString &configHome);
// With the user's XDG folders.
bool registerHandler(const QString &executablePath);
// The same on the thread pool: the first start writes both files and waits for the disk, which the start-up
// must not do before its window shows. The folders are read on the calling thread.
QFuture<bool> registerHandlerInBackground(const QString &executablePath, const QString &dataHome,
                                          const QString &configHome);
QFuture<bool> registerHandlerInBackground(const QString &executablePath);

} // namespace SchemeHandlerRegistration

} // namespace quorvel
