#pragma once

#include "onboarding/IslandPlacement.h"
#include "onboarding/KeyCoachState.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel::IslandOnboardingCopy {

// One way of talking to Tuvo on the island; `symbol` names a system symbol.
struct VoiceWay
{
    QString title;
    QString detail;
    QString symbol;

    friend bool operator==(const VoiceWay &, const VoiceWay &) = default;
};

inline constexpr auto setupTitle = u"Your setup is in the island";
// What the practice dictation asks the user to say: the cleaned-up text visibly differs from it.
inline constexpr auto sampleDictation =
    u"Reply to Petra that Thursday at three works, umm no, actually four, and remind me to send her the deck.";

// The wizard's sentence saying where the island sits.
QString pointer(IslandPlacement placement);

// Labels are the shortcut registry's display texts; "—" means no shortcut.
// The four beats' checklist texts, island first.
QStringList steps(const QString &dictationLabel, bool holdToTalk, const QString &quickNoteLabel, const QString &meetingLabel);
// Dictate, quick note, meeting.
QList<VoiceWay> voiceWays(const QString &dictationLabel, bool holdToTalk, const QString &quickNoteLabel,
                          const QString &meetingLabel);

// The coach card's main line for a beat at a stage. `runsCommand`: no key reaches the app here, and the beat's
// label is the `--action` command the desktop runs, which is run, not pressed or held. `typesIntoOtherPrograms`:
// dictated words are typed into the program in front here (TextInsertionService::typesIntoOtherPrograms).
QString line(const KeyCoachBeat &beat, const KeyCoachStage &stage, bool runsCommand, bool typesIntoOtherPrograms);
// The line shown for a coach hint; `hasTriggerKey`: a single-key dictation trigger is configured.
QString hintText(KeyCoachHint hint, const KeyCoachBeat &beat, bool hasTriggerKey, bool runsCommand);

} // namespace quorvel::IslandOnboardingCopy
