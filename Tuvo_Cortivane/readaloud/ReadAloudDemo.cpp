/*
 * Puts the read-aloud panel into one chosen state at launch, so each of its looks can be seen
 * without real captures, summaries or permissions. The value of --demo-read-aloud picks the
 * branch. Most branches set up the reader or draft, then the phase, and fall through to the shared
 * panel show at the end. Probe names go to the startProbe service instead, and an unknown value
 * does nothing.
 */
#include "ReadAloudCoordinator.h"
#include "ProbeFrame.h"

#include "NaturalSpeechEngine.h"
#include "SpeechReader.h"
#include "ReadAloudProbes.h"
#include "ai/ReadAloudScript.h"
#include "preferences/Preferences.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quorvel {

namespace {

const QString readAloudDemoNoteA = QStringLiteral(
    "Hi Maya — quick one before Thursday. Can you send the updated deck and confirm the 3 pm slot? Thanks, Jonas");
const QString readAloudDemoNoteB = QStringLiteral(
    "Hi Maya, quick one before Thursday. Can you send the updated deck and confirm the 3 pm slot?             "
    "The client wants the pricing page first. Thanks, Jonas.");
const QString readAloudDemoReadAlong = QStringLiteral(
    "Promise, progression, payoff. A hook makes the promise, the middle progresses it, and the ending pays it off. "
    "Once you see that shape you see it everywhere.\n\n"
    "It is really about trust. Every time someone finishes your video feeling like you delivered what you promised, "
    "they trust you a little more. The day you do not deliver, doubt starts creeping in.");

} // namespace

void ReadAloudCoordinator::runDemo(const QStringList &arguments)
{
    const std::optional<QString> demo = launchValue(arguments, QStringLiteral("--demo-read-aloud"));
    if (!demo)
        return;
    const QString mode = *demo;
    // Turns a sample into units by plainText first and splitSentences second, for both modes that
    // load the reader.
    const auto sentencesOf = [](const QString &text) {
        return ReadAloudScript::splitSentences(ReadAloudScript::plainText(text));
    };
    // This branch leaves the panel to showChooserFromToolbar and skips the shared show at the end.
    if (mode == QStringLiteral("chooser")) {
        showChooserFromToolbar();
        return;
    } else if (mode == QStringLiteral("paste")) {
        setDraft(readAloudDemoNoteA);
        setPhase(Phase::pasting);
    } else if (mode == QStringLiteral("reading")) {
        m_reader->load(sentencesOf(readAloudDemoNoteB));
        setPhase(Phase::reading);
    } else if (mode == QStringLiteral("summarizing")) {
        // Only the phase is set here and in the recognizing branch: no summary or recognition is
        // started, so the panel stays in that state.
        setPhase(Phase::summarizing);
    } else if (mode == QStringLiteral("recognizing")) {
        setPhase(Phase::recognizing);
    } else if (mode == QStringLiteral("notext")) {
        // Any reading is stopped before the failure is shown, so no voice runs on behind the
        // message.
        m_reader->stop();
        setPhase(Phase::failed, Failure{noTextMessage, FailureAction::selectAreaAgain});
    } else if (mode == QStringLiteral("blocked")) {
        m_reader->stop();
        setPhase(Phase::failed, Failure{hiddenWindowsMessage, FailureAction::screenRecordingSettings});
    } else if (mode == QStringLiteral("failed")) {
        m_reader->stop();
        setPhase(Phase::failed, Failure{noPermissionMessage, FailureAction::screenRecordingSettings});
    } else if (mode == QStringLiteral("readalong")) {
        // This writes the same stored key that ReadAloudPanelState reads, so the transcript stays
        // switched on after the demo.
        if (m_services.preferences)
            m_services.preferences->setBool(QStringLiteral("readAloud.showTranscript"), true);
        m_reader->natural().setVolume(0);
        m_reader->load(sentencesOf(readAloudDemoReadAlong));
        setPhase(Phase::reading);
        panel().show();
        m_reader->play();
        return;
    } else {
        // Names outside the probe list, or a missing startProbe, end here without a panel.
        if (ReadAloudProbes::isProbe(mode) && m_services.startProbe)
            m_services.startProbe(mode, *this);
        return;
    }
    panel().show();
}

} // namespace quorvel
