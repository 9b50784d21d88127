/*
 * Stands in for a microphone: the input creates an empty file and hands back a recorder, whose
 * record() and stop() only move flags and counters and, when bytes were set, fill that file.
 */
#include "audio/InMemoryAudioInput.h"

#include <QtCore/QFile>

namespace quorvel {

InMemoryAudioRecorder::InMemoryAudioRecorder(QString filePath)
    : path(std::move(filePath))
{
}

bool InMemoryAudioRecorder::record()
{
    ++recordCalls;
    if (recordSucceeds && !serverGone)
        recording = true;
    return recordSucceeds && !serverGone;
}

void InMemoryAudioRecorder::stop()
{
    ++stopCalls;
    recording = false;
    if (finishedBytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(*finishedBytes);
    }
}

std::shared_ptr<AudioRecorder> InMemoryAudioInput::createRecorder(const QString &path, const AudioRecorderSettings &settings)
{
    // Noted before anything below can throw, so a refused request shows up here too.
    settingsSeen.append(settings);
    if (createError)
        throw *createError;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AudioError(AudioErrorKind::fileFailed, QStringLiteral("The recording file could not be created"));
    file.close();
    auto recorder = std::make_shared<InMemoryAudioRecorder>(path);
    // Copied at creation, so a later change on the input does not reach recorders already made.
    recorder->recordSucceeds = recordSucceeds;
    recorder->finishedBytes = finishedBytes;
    recorders.append(recorder);
    return recorder;
}

} // namespace quorvel
