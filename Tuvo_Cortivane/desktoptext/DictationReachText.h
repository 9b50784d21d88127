#pragma once

#include <QtCore/QString>

namespace quorvel::DictationReachText {

// What a screen says dictation reaches, by whether dictated words reach other programs here
// (TextInsertionService::typesIntoOtherPrograms): "any app" only where they do; elsewhere where the words go.

// A title of what dictation does: "Dictate into any app", or the app's own windows.
QString title(bool typesIntoOtherPrograms);
// The island's dictate button, before its shortcut: "Dictate into the app you're using", or where the words go.
QString intoTheAppInFront(bool typesIntoOtherPrograms);
// Where the words of a dictation land, as the end of a sentence about the keys: at the cursor, or in the app's
// own windows and the Dictation history.
QString whereWordsLand(bool typesIntoOtherPrograms);

} // namespace quorvel::DictationReachText
