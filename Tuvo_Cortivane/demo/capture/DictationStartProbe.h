#pragma once

#include "StartProbeRounds.h"
#include "dictation/DictationCoordinator.h"

#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

// "--probe-dictation-start": what pressing the dictation key costs the UI thread, three times through a
// dictation coordinator, each dictation cancelled again (its recording deleted, nothing transcribed). The
// launched probe presses a coordinator of its own over a recorder of its own, writing into a scratch folder of
// the run, with no transcription service, history or preferences: nothing it records reaches the account or
// the backend, and the shared dictation is left alone. Signed out it presses nothing. Writes
// "dictation-start.txt" and quits. Its lines are measurements only.
struct DictationStartProbeSetup
{
    DictationCoordinator *coordinator = nullptr;
    std::function<bool()> isAuthenticated;
    // The coordinator's recorder: whether it records, and how long its file runs.
    std::function<bool()> recorderIsRecording;
    std::function<double()> recordingSeconds;
    // The microphone's permission as a number: 3 when the default source opens, 2 when it does not.
    std::function<QCoro::Task<int>()> microphonePermission;
};

// "success", "copiedFallback", "error(<message>)", "idle", "listening", "transcribing" or "inserting".
QString dictationPhaseText(DictationCoordinator::Phase phase, const QString &failureMessage);

QCoro::Task<> runDictationStartProbe(ProbeReport &report, DictationStartProbeSetup setup, StartProbeTiming timing);

// The probe's own coordinator and recorder, and the app's sign-in; once, and only with the switch (the answer
// says whether it started). The report is written and the app quits at the end.
bool runDictationStartProbeIfRequested(const QStringList &arguments);

} // namespace quorvel
