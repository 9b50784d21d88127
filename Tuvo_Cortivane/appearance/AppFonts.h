#pragma once

#include <QtCore/QStringList>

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
// Installs the fallbacks for every named family; start-up calls it once the application object exists.
void install();

} // namespace AppFonts
} // namespace quorvel
