/*
 * Picks the text for the quick note key in order of preference; a shortcut that is present but
 * empty counts as none.
 */
#include "QuickNoteKeyText.h"

#include "QuickNoteChordTrigger.h"
#include "ShortcutText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QString quickNoteKeyText(const std::optional<QKeySequence> &startRecording, bool chordEnabled)
{
    if (startRecording && !startRecording->isEmpty())
        return ShortcutText::displayText(startRecording);
    if (chordEnabled)
        return QString::fromUtf16(QuickNoteChordTrigger::chordText);
    return u"—"_s;
}

} // namespace quorvel
