/*
 * Holds the user-visible sentences of the island onboarding and picks between them by beat, stage,
 * placement and shortcut label. The card's main line is chosen by beat first, and the two beats
 * with a key hand over to their own stage tables. Nothing here keeps state, so the same arguments
 * give the same text. Two special label forms run through the code: the dash for no shortcut, and
 * a text starting with "--action " for a command that is run.
 */
#include "onboarding/IslandOnboardingCopy.h"

using namespace Qt::StringLiterals;

namespace quorvel::IslandOnboardingCopy {

namespace {

constexpr auto noShortcut = u"—";

// Keeps the placeholder dash out of running text: a quick note label of "—" gives "Tap the
// shortcut for a quick note", while a real label passes through unchanged.
QString orPhrase(const QString &label, const QString &phrase)
{
    return label == noShortcut ? phrase : label;
}

// A command can't be held down, so `command` outranks `hold` at every stage where the wording
// differs. With both true, waiting reads "Run it and speak…" and pressed reads "Starting…", not
// "Keep holding, and speak."
QString dictateLine(bool hold, bool command, bool typesIntoOtherPrograms, const KeyCoachStage &stage)
{
    switch (stage.kind()) {
    case KeyCoachStage::Kind::waiting:
        if (command)
            return u"Run it and speak. Run it again when you're done."_s;
        return hold ? u"Hold it and speak. Let go when you're done."_s : u"Press it and speak. Press again when you're done."_s;
    case KeyCoachStage::Kind::pressed: return hold && !command ? u"Keep holding, and speak."_s : u"Starting…"_s;
    case KeyCoachStage::Kind::reacting:
        if (command)
            return u"Listening. Run it again when you're done."_s;
        return hold ? u"Listening. Let go when you're done."_s : u"Listening. Press again when you're done."_s;
    case KeyCoachStage::Kind::working: return u"Transcribing…"_s;
    // The words' place is promised only where they are typed into the program in front.
    case KeyCoachStage::Kind::delivered:
        return typesIntoOtherPrograms ? u"That's dictation. It lands wherever your cursor is. Nothing was saved."_s
                                      : u"That's dictation. Nothing was saved."_s;
    case KeyCoachStage::Kind::failed: return u"Try once more."_s;
    }
    // Reached only by a kind outside the enum. The switch has no default, so compilers that warn
    // about unhandled enumerators can point here when a stage is added.
    return {};
}

// Only the waiting line depends on `command`; how to stop a running note is told by the
// pressAgainToStop hint, not by this line.
QString quickNoteLine(bool command, const KeyCoachStage &stage)
{
    switch (stage.kind()) {
    case KeyCoachStage::Kind::waiting:
        return command ? u"Run it and say what you're working on this week."_s
                       : u"Press them together and say what you're working on this week."_s;
    case KeyCoachStage::Kind::pressed: return u"Starting…"_s;
    case KeyCoachStage::Kind::reacting: return u"Recording…"_s;
    case KeyCoachStage::Kind::working: return u"Saving…"_s;
    case KeyCoachStage::Kind::delivered: return u"Saved. Tuvo is writing the title and pulling out the tasks."_s;
    case KeyCoachStage::Kind::failed: return u"Try once more."_s;
    }
    return {};
}

} // namespace

QString pointer(IslandPlacement placement)
{
    switch (placement) {
    case IslandPlacement::notch: return u"It's the strip under your camera. Do the four steps there, then come back here."_s;
    case IslandPlacement::shelf:
        return u"It's the strip at the top of your screen. Do the four steps there, then come back here."_s;
    case IslandPlacement::floating:
        return u"It's the pill at the top of your screen. Do the four steps there, then come back here."_s;
    }
    return {};
}

// The verb follows the label's form before the hold setting. "--action dictate" gives "Run
// --action dictate to dictate" even when `holdToTalk` is true, while a key label gives "Hold …" or
// "Press …".
QStringList steps(const QString &dictationLabel, bool holdToTalk, const QString &quickNoteLabel, const QString &meetingLabel)
{
    // A label that is a bound command ("--action dictate", where no key reaches the app) is run, not pressed.
    const auto run = [](const QString &label, const QString &otherwise) {
        // The trailing space is part of the match, so a label must have the prefix and a separator
        // to count as a command.
        return label.startsWith(u"--action "_s) ? u"Run "_s : otherwise;
    };
    return {
        u"Hover the island"_s,
        run(dictationLabel, holdToTalk ? u"Hold "_s : u"Press "_s) + dictationLabel + u" to dictate"_s,
        run(quickNoteLabel, u"Tap "_s) + orPhrase(quickNoteLabel, u"the shortcut"_s) + u" for a quick note"_s,
        meetingLabel.startsWith(u"--action "_s) ? u"Run "_s + meetingLabel + u" to record a meeting"_s
                                                  : orPhrase(meetingLabel, u"the shortcut"_s) + u" records a meeting"_s,
    };
}

// Here the label stands alone beside a title instead of inside a sentence, so a missing shortcut
// becomes "No shortcut yet" rather than "the shortcut". Only the dictation entry gets a verb, and
// only in hold mode.
QList<VoiceWay> voiceWays(const QString &dictationLabel, bool holdToTalk, const QString &quickNoteLabel,
                          const QString &meetingLabel)
{
    return {
        {u"Dictate"_s, holdToTalk ? u"Hold "_s + dictationLabel : dictationLabel, u"text.cursor"_s},
        {u"Quick note"_s, orPhrase(quickNoteLabel, u"No shortcut yet"_s), u"mic.fill"_s},
        {u"Meeting"_s, orPhrase(meetingLabel, u"No shortcut yet"_s), u"record.circle"_s},
    };
}

// Island and meeting have no key stages to tell apart: anything but delivered, even failed, shows
// their opening instruction. `typesIntoOtherPrograms` matters for dictation alone, and
// `runsCommand` for dictation and quick notes.
QString line(const KeyCoachBeat &beat, const KeyCoachStage &stage, bool runsCommand, bool typesIntoOtherPrograms)
{
    const bool delivered = stage.kind() == KeyCoachStage::Kind::delivered;
    switch (beat.kind()) {
    case KeyCoachBeat::Kind::island:
        return delivered ? u"That's your island. Three ways to talk to Tuvo, always one hover away."_s
                         : u"Move your mouse to the top of your screen."_s;
    case KeyCoachBeat::Kind::meeting:
        return delivered ? u"Tuvo can hear both sides of a call."_s
                         : u"Starts a meeting recording: your mic and the other side of the call. A card also appears by "
                           u"itself when a call starts."_s;
    case KeyCoachBeat::Kind::quickNote: return quickNoteLine(runsCommand, stage);
    case KeyCoachBeat::Kind::dictate: return dictateLine(beat.holdKey(), runsCommand, typesIntoOtherPrograms, stage);
    }
    return {};
}

// The beat is compared as a whole value, mode included, so the first condition fits hold-to-talk
// dictation only. For example, dictate(true) without a trigger key gets just the button, while
// dictate(false) or a quick note is also told to try once more, unless a command runs it.
QString hintText(KeyCoachHint hint, const KeyCoachBeat &beat, bool hasTriggerKey, bool runsCommand)
{
    switch (hint) {
    case KeyCoachHint::holdLonger: return u"Hold it a little longer."_s;
    case KeyCoachHint::pressAgainToStop: return runsCommand ? u"Run it again to stop."_s : u"Press them again to stop."_s;
    case KeyCoachHint::nothingHappened:
        // A command the desktop runs tells the app nothing of a press that did not reach it: no "once more".
        if ((beat == KeyCoachBeat::dictate(true) && !hasTriggerKey) || runsCommand)
            return u"Nothing happened? Use the button below."_s;
        return u"Nothing happened? Try once more, or use the button below."_s;
    }
    return {};
}

} // namespace quorvel::IslandOnboardingCopy
