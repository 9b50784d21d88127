#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

class CaptureGraphError;

enum class EngineErrorKind {
    systemAudioPermissionDenied,
    aggregateFailed,
    startFailed,
    remuxFailed,
    microphonePermissionDenied,
    notRecording,
};

// The meeting recorder's errors; what() is the sentence shown to the user.
class EngineError : public KindedError<EngineErrorKind>
{
public:
    static EngineError systemAudioPermissionDenied(int status);
    static EngineError aggregateFailed(int status);
    static EngineError startFailed(QString reason);
    static EngineError remuxFailed(QString reason);
    static EngineError microphonePermissionDenied();
    static EngineError notRecording();
    // What the user is told when a capture graph cannot be built.
    static EngineError fromGraphFailure(const CaptureGraphError &failure);

    // The platform's status code (systemAudioPermissionDenied, aggregateFailed); 0 otherwise.
    int status() const noexcept { return m_status; }
    // The reason of startFailed and remuxFailed; empty otherwise.
    const QString &reason() const noexcept { return m_reason; }
    // No sound server answered (stopped, or restarting).
    bool isSoundServerMissing() const { return kind() == EngineErrorKind::startFailed && m_reason == soundServerMissing(); }
    static QString soundServerMissing() { return QStringLiteral("the sound server is not running"); }

private:
    EngineError(EngineErrorKind kind, QString sentence, int status = 0, QString reason = {});

    int m_status;
    QString m_reason;
};

} // namespace quorvel
