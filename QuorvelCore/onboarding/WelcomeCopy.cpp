/*
 * Builds the welcome note's content from fixed English wording and the platform's two labels.
 * make() chooses the desktop or phone builder by kind. The desktop builder first gets a set of
 * phrases from waysFor(), then splices those same phrases into the message, the summary and the
 * task list, so all three agree on how to start a dictation or a note. The phone builder takes no
 * labels and adds the spoken greeting. Nothing is kept between calls, so equal platforms give
 * equal copies.
 */
#include "onboarding/WelcomeCopy.h"

namespace quorvel {

namespace {

// The task is open unless the caller passes true; in both lists only the install task does.
WelcomeCopy::TaskCopy task(const QString &title, const QString &description, bool done = false)
{
    return WelcomeCopy::TaskCopy{title, description, done};
}

// The ways in, said for keys (hold the dictation key, press the note shortcut) or for commands (run each; a
// dictation runs until its command runs again).
struct Ways
{
    QString dictate;     // "Hold <key>" / "Run <command>"
    QString note;        // "Press <shortcut>" / "Run <command>"
    QString dictateHow;  // the dictation's sentence after "… in any app and speak"
    QString dictateTask; // the dictation task's description
    // Carries its own trailing space because the summary appends the note phrase straight after
    // it; dictateHow has none, and the message adds that space itself.
    QString dictateSummary;
};

// Chooses one of three wordings. The verbs are capitalised because dictate and note open a
// sentence, line or title wherever they are spliced in. The initialisers are positional and every
// field is a QString, so a changed field order in Ways would still compile but put phrases in the
// wrong places.
Ways waysFor(const QString &dictationKey, const QString &noteShortcut, bool commands, bool typesIntoOtherPrograms)
{
    // Keys work, but dictated words stay inside the app, so the texts name the two places where
    // they can turn up. Testing commands here as well keeps a command platform out of this branch
    // even when typesIntoOtherPrograms is false.
    if (!commands && !typesIntoOtherPrograms)
        return Ways{QStringLiteral("Hold ") + dictationKey,
                    QStringLiteral("Press ") + noteShortcut,
                    QStringLiteral(" and speak: your words land in Tuvo's windows, or wait in the Dictation history with another app in front, punctuated and spelled your way, and nothing is saved to your notes."),
                    QStringLiteral("Hold the key, talk, let go. The words land in Tuvo's windows, or wait in the Dictation history."),
                    QStringLiteral(" to dictate (not saved). ")};
    // Commands win whatever typesIntoOtherPrograms says. There is no key to let go of, so the
    // texts explain that a second run ends the dictation.
    if (commands)
        return Ways{QStringLiteral("Run ") + dictationKey,
                    QStringLiteral("Run ") + noteShortcut,
                    QStringLiteral(" and speak, and run it again when you're done: your words come punctuated and spelled your way, and nothing is saved."),
                    QStringLiteral("Run it, talk, and run it again when you're done."),
                    QStringLiteral(" to dictate (not saved). ")};
    // What remains is keys with typing into other programs. With the dictation label "Right Super"
    // the message reads "Hold Right Super in any app and speak: the words land at your cursor,
    // ...".
    return Ways{QStringLiteral("Hold ") + dictationKey,
                QStringLiteral("Press ") + noteShortcut,
                QStringLiteral(" in any app and speak: the words land at your cursor, punctuated and spelled your way, and nothing is saved."),
                QStringLiteral("Click into Mail, Slack or a doc, hold the key, talk, let go. The words land at your cursor."),
                QStringLiteral(" to dictate into any app (typed at your cursor, not saved). ")};
}

WelcomeCopy desktopCopy(const QString &dictationKey, const QString &noteShortcut, bool commands, bool typesIntoOtherPrograms)
{
    const Ways ways = waysFor(dictationKey, noteShortcut, commands, typesIntoOtherPrograms);
    // commandsOnly() leaves typesIntoOtherPrograms at its default of true, so that flag alone
    // would promise dictation into any app on a platform whose other texts make no such promise.
    const bool anyApp = !commands && typesIntoOtherPrograms;
    WelcomeCopy copy;
    // Blank lines separate the paragraphs. The note phrase is used twice, once to explain it and
    // once as the closing call to action, so it has to read well before both " anywhere and tell
    // me a thought" and " and tell me what's on your mind".
    copy.message = QStringLiteral("Welcome to Tuvo Cortivane on this computer. This is where you offload your head, so nothing important gets lost.\n\nThere are three ways to talk to me. ")
            + ways.dictate + ways.dictateHow + u' '
            + ways.note
            + QStringLiteral(" anywhere and tell me a thought: I transcribe it, write the summary, pull out the tasks and file it into a project. And when a call starts in Zoom, Meet or Teams, a card appears: click Record and I capture both sides here on this computer, with nothing joining the call.\n\nEverything lands in projects, so your work, your ideas and your personal notes stay separate, and searchable.\n\nNeed to pass something on? Share any entry as a link. You can also connect me to Claude, so your AI assistant can read your notes.\n\nThat's it. ")
            + ways.note
            + QStringLiteral(" and tell me what's on your mind.");
    // Markdown, unlike the message: each "## " must start a line to count as a heading, hence the
    // newlines at the ends of the neighbouring pieces.
    copy.summary = QStringLiteral("## What Tuvo Cortivane is\nYour space to offload your dodor: capture thoughts by voice, hold on to your ideas, and make sure nothing important gets lost.\n\n## Three ways to talk to Tuvo on this computer\n")
            + ways.dictate + ways.dictateSummary
            + ways.note
            + QStringLiteral(" to capture a quick note (transcribed, summarized, tasks pulled out, filed into a project). Record a meeting from the card that appears when a call starts, or send the notetaker from your calendar.\n\n## Get started\n")
            + ways.note
            + (commands ? QStringLiteral(" and say what's on your mind. Find every command again under Settings, Help.")
                        : QStringLiteral(" and say what's on your mind. Find every shortcut again under Settings, Help."));
    // The first task's "four steps below" counts the open tasks after it, so adding or removing
    // one means changing that text too. With the label "Right Super" the second title is "Hold
    // Right Super and dictate into any app"; when anyApp is false it stops after "and dictate".
    copy.tasks = {
        task(QStringLiteral("Install Tuvo Cortivane"), QStringLiteral("Done. The four steps below take about two minutes and cover everything."), true),
        task(ways.dictate + (anyApp ? QStringLiteral(" and dictate into any app") : QStringLiteral(" and dictate")), ways.dictateTask),
        task(ways.note + QStringLiteral(" and capture a thought"),
             QStringLiteral("Say what you're working on. Tuvo writes the title and summary and pulls out the tasks.")),
        task(QStringLiteral("Record your next call"), QStringLiteral("A card appears when a call starts in Zoom, Meet or Teams. Click Record. Nothing joins the call.")),
        task(QStringLiteral("Connect your Google Calendar"), QStringLiteral("Settings, Notetaker. Tuvo then shows up five minutes before each meeting with Record or Notetaker.")),
    };
    return copy;
}

// Fixed text throughout, because the phone is operated by tapping the mic and has no key or
// command to name.
WelcomeCopy phoneCopy()
{
    WelcomeCopy copy;
    copy.message = QStringLiteral("Hey, welcome to Tuvo Cortivane. This is where you offload your head, so nothing important gets lost.\n\nTap the mic and just talk. I'll transcribe it, tidy it up, and pull out the tasks hiding inside.\n\nI can sit in your meetings too. Connect your Google Calendar, and I'll join your calls and hand back a summary with the decisions and action items.\n\nEverything lands in projects, so your work, your ideas and your personal notes stay separate, and searchable.\n\nNeed to pass something on? Share any entry as a link. You can also connect me to Claude, so your AI assistant can read your notes.\n\nThat's it. Tap the mic and tell me what's on your mind.");
    copy.summary = QStringLiteral("## What Tuvo Cortivane is\nYour space to offload your dodor — capture thoughts by voice, hold on to your ideas, and make sure nothing important gets lost.\n\n## What you can do\nRecord voice notes that get transcribed and turned into tasks. Have Tuvo join your meetings and hand back summaries with the decisions and action items. Organise everything into projects and search across all of it. Share entries as links, and connect Tuvo to Claude so your AI assistant can read your notes.\n\n## Get started\nConnect your Google Calendar for meetings, then tap the mic and say what's on your mind.");
    // Here too "four steps below" must match the number of open tasks. The third task speaks of
    // "here on Actions", so its wording depends on where the list is shown.
    copy.tasks = {
        task(QStringLiteral("Install Tuvo Cortivane"), QStringLiteral("Done. The four steps below take about two minutes and cover everything."), true),
        task(QStringLiteral("Open the welcome note in Notes"), QStringLiteral("Every entry looks like this: summary on top, its tasks below, full transcript underneath.")),
        task(QStringLiteral("Tick this one off"), QStringLiteral("Tap the circle on the left. Anything Tuvo finds in your notes lands here on Actions.")),
        task(QStringLiteral("Record your first voice note"), QStringLiteral("Tap the mic at the bottom and just talk. Tuvo writes the summary and pulls out the tasks.")),
        task(QStringLiteral("Connect your Google Calendar"), QStringLiteral("Open the ☰ menu, top left, and connect. Tuvo then joins your calls and writes them up.")),
    };
    // Only the phone copy sets this; on the desktop the optional stays empty. The duration is
    // written by hand beside the path, so a replaced recording needs both values checked.
    copy.audio = WelcomeCopy::Audio{QStringLiteral("welcome/tuvo-welcome-v3.mp3"), 49.5};
    return copy;
}

} // namespace

WelcomeCopy WelcomeCopy::make(const WelcomePlatform &platform)
{
    // Kind::mac also covers the desktop driven by commands; the commands flag, not the kind, tells
    // the two apart. With no default label, compilers can warn when a new kind is not handled.
    switch (platform.kind) {
    case WelcomePlatform::Kind::mac:
        return desktopCopy(platform.dictationKey, platform.noteShortcut, platform.commands, platform.typesIntoOtherPrograms);
    case WelcomePlatform::Kind::iPhone: return phoneCopy();
    }
    // Reached only if kind holds a value outside the enum. The phone copy suits that case because
    // it needs no labels.
    return phoneCopy();
}

} // namespace quorvel
