#pragma once

#include "ReadAloudEngine.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class NaturalSpeechEngine;
class Preferences;
class SystemSpeechEngine;

// Turns sentences into reading units and drives one of the two voices over them, unit by unit, publishing
// what the read-aloud panel shows. Keeps the engine and speed preferences. UI thread only.
class SpeechReader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the read-aloud coordinator")
    Q_PROPERTY(QStringList units READ units NOTIFY unitsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool isFinished READ isFinished NOTIFY isFinishedChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(double unitProgress READ unitProgress NOTIFY unitProgressChanged)
    Q_PROPERTY(QString engineNote READ engineNoteText NOTIFY engineNoteChanged)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY isBufferingChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(QString currentText READ currentText NOTIFY currentIndexChanged)

public:
    static constexpr qsizetype unitTarget = 320;
    // The progress bar moves at most once in this span while a unit plays: each move is a frame of the panel.
    static constexpr std::chrono::milliseconds progressPace{250};
    static constexpr qsizetype unitLimit = 600;
    static inline const QList<double> speedSteps{0.8, 1.0, 1.25, 1.5, 1.75, 2.0};
    static inline const QString sampleSentence =
        QStringLiteral("This is how your reading voice sounds at the current speed.");
    static inline const QString fallbackNote = QStringLiteral("Natural voice unavailable — using the system voice.");

    struct Setup
    {
        Preferences *preferences = nullptr;
        // Made on first use; the app's defaults when empty.
        std::function<std::unique_ptr<NaturalSpeechEngine>()> makeNatural;
        std::function<std::unique_ptr<SystemSpeechEngine>()> makeSystem;
        // Paces the progress the voices report; the system's when empty.
        Clock *clock = nullptr;
    };

    explicit SpeechReader(Setup setup, QObject *parent = nullptr);
    ~SpeechReader() override;

    // "readAloud.naturalVoice" when set, else the speech service's default voice.
    static QString naturalVoice(const Preferences &preferences);

    const QStringList &units() const { return m_units; }
    int currentIndex() const { return m_currentIndex; }
    bool isActive() const { return m_isActive; }
    bool isPaused() const { return m_isPaused; }
    bool isFinished() const { return m_isFinished; }
    double progress() const { return m_progress; }
    double unitProgress() const { return m_unitProgress; }
    const std::optional<QString> &engineNote() const { return m_engineNote; }
    QString engineNoteText() const { return m_engineNote.value_or(QString()); }
    bool isBuffering() const { return m_isBuffering; }
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    ReadAloudVoiceEngine preferredEngine() const { return m_preferredEngine; }
    void setPreferredEngine(ReadAloudVoiceEngine engine);
    ReadAloudVoiceEngine activeEngine() const { return m_activeEngine; }
    QString currentText() const;

    NaturalSpeechEngine &natural();
    SystemSpeechEngine &system();

    // Units for the sentences; does not start reading.
    void load(const QStringList &sentences);
    Q_INVOKABLE void play();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void togglePause();
    // Makes the reader active and reads from `index`, when it names a unit.
    Q_INVOKABLE void playFrom(int index);
    Q_INVOKABLE void jump(int index);
    Q_INVOKABLE void next();
    Q_INVOKABLE void cycleSpeed();
    void testVoice(ReadAloudVoiceEngine engine);

    // The step after `speed`; a speed that matches none counts as 1.0.
    static double nextSpeed(double speed);

Q_SIGNALS:
    void unitsChanged();
    void currentIndexChanged();
    void isActiveChanged();
    void isPausedChanged();
    void isFinishedChanged();
    void progressChanged();
    void unitProgressChanged();
    void engineNoteChanged();
    void isBufferingChanged();
    void speedChanged();
    void preferredEngineChanged();

private:
    ReadAloudEngine &activeEngineRef();
    void attach(ReadAloudEngine &engine);
    void handleFailure(const QString &message);
    void setCurrentIndex(int index);
    void setIsActive(bool value);
    void setIsPaused(bool value);
    void setIsFinished(bool value);
    void setProgress(double value);
    // A voice's report of how far it is: shown at once unless one was shown less than progressPace ago.
    void followProgress(double value);
    std::chrono::milliseconds monotonicNow() const;
    void setUnitProgress(double value);
    void setEngineNote(std::optional<QString> note);
    void setIsBuffering(bool value);

    Setup m_setup;
    QStringList m_units;
    int m_currentIndex = 0;
    bool m_isActive = false;
    bool m_isPaused = false;
    bool m_isFinished = false;
    double m_progress = 0;
    std::optional<std::chrono::milliseconds> m_progressShownAt;
    std::optional<double> m_progressHeld;
    double m_unitProgress = 0;
    std::optional<QString> m_engineNote;
    bool m_isBuffering = false;
    double m_speed = 1.0;
    ReadAloudVoiceEngine m_preferredEngine = ReadAloudVoiceEngine::natural;
    std::unique_ptr<NaturalSpeechEngine> m_natural;
    std::unique_ptr<SystemSpeechEngine> m_system;
    ReadAloudVoiceEngine m_activeEngine = ReadAloudVoiceEngine::natural;
};

} // namespace quorvel
