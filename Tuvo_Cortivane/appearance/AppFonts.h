#pragma once

#include <QtCore/QStringList>

#include <future>

// fontconfig's own declaration, which its header repeats.
typedef struct _FcConfig FcConfig;

namespace quorvel {

// The one font setting behind every text of the app: each family a view names (the default face, the
// serif of titles, monospace) falls back to colour emoji, then to Noto CJK, for the characters it lacks.
// Without it a face that carries a monochrome emoji, or none, wins over the colour font. A generic name
// ("Sans Serif", "serif", "monospace") goes to the desktop's face for it first, since Qt would otherwise
// take the first fallback as the face itself. Installed by main and by loadMainWindow.
namespace AppFonts {

// "Noto Color Emoji", then the CJK face.
QStringList fallbacks();
// The families the views and the map's labels name, the application's default first.
QStringList namedFamilies();
// The desktop's font configuration with its fonts listed, less the web-font copies (WOFF, WOFF2); null when it
// cannot be read. The caller destroys it.
FcConfig *configurationWithoutWebFontCopies();
// Makes that the configuration the app's fonts are listed from; called before the application object is made,
// while no font has been listed. False when the desktop's font configuration could not be read.
bool skipWebFontCopies();
// The same on a worker, while the application object is made; install() waits for it.
void skipWebFontCopiesAhead();
// Installs the fallbacks for every named family; start-up calls it once the application object exists.
void install();
// Matches each named family on a worker, once installed: the desktop's fonts as listed and each family's fallbacks
// as sorted are kept for every thread, so the first texts of a window made meanwhile find them ready.
std::future<void> matchAhead();

} // namespace AppFonts
} // namespace quorvel
