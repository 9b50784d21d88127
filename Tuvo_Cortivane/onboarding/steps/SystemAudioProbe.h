#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace quorvel {

class Clock;
class MeetingCaptureEngine;
class Preferences;

// Finds out during the first run whether capturing what this computer plays works: a short, throw-away
// meeting capture that is cancelled as soon as it records time (or after 8 s). Its file lives in a
// private temporary folder removed with it; nothing reaches the upload queue. UI thread only.
class SystemAudioProbe final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)

public:
    enum class State { unknown, asking, granted, notYet };
    Q_ENUM(State)

    static inline const QString capturedOnceKey = QStringLiteral("hasCapturedSystemAudioOnce");
    static constexpr std::chrono::milliseconds checkInterval{250};
    static constexpr std::chrono::milliseconds giveUpAfter{8000};

    struct Services
    {
        // A meeting capture writing under the given folder.
        std::function<std::unique_ptr<MeetingCaptureEngine>(const QString &folder)> makeEngine;
        // A voice note or meeting is recording or uploading.
        std::function<bool()> captureBusy;
        Preferences &preferences;
        Clock &clock;
    };

    // `demoState`: the value of "--demo-system-audio"; "asking", "granted" or "notYet" pins the state.
    explicit SystemAudioProbe(Services services, std::optional<QString> demoState = std::nullopt, QObject *parent = nullptr);
    ~SystemAudioProbe() override;

    State state() const { return m_state; }
    int stateValue() const { return int(m_state); }
    bool isFrozen() const { return m_frozen; }
    bool isProbing() const { return m_engine != nullptr; }

    // "Allow system audio": starts a probe unless one runs, the state is pinned or a capture is busy.
    Q_INVOKABLE void request();
    // Ends a probe: the capture is discarded; success is remembered.
    void finish(bool success);

Q_SIGNALS:
    void stateChanged();

private:
    // Holds the folder until the capture's start has ended: its worker writes there even after a cancel.
    static QCoro::Task<> run(QPointer<SystemAudioProbe> self, quint64 generation, std::shared_ptr<QTemporaryDir> folder);
    void discardEngine();
    void setState(State state);

    Services m_services;
    State m_state = State::unknown;
    bool m_frozen = false;
    std::shared_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<MeetingCaptureEngine> m_engine;
    quint64 m_generation = 0;
};

} // namespace quorvel
