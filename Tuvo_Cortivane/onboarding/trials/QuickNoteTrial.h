#pragma once

#include "onboarding/QuickNoteTrialReducer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;
class Preferences;
class VoiceCaptureCoordinator;
struct JournalEntry;

// Follows a new user's practice voice note from the recording to the processed note, condensed into one
// phase for the try-out screens and the key coach. It records nothing itself, but a voice note that starts
// while the practice is on (`activate`) is its take: left before its Stop (`deactivate`), that take is
// discarded instead of recording on into a note the user never ended. UI thread only.
class QuickNoteTrial final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int phaseKind READ phaseKind NOTIFY phaseChanged)
    Q_PROPERTY(int seconds READ seconds NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseText READ phaseText NOTIFY phaseChanged)
    Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY phaseChanged)
    Q_PROPERTY(QString resultSummary READ resultSummary NOTIFY phaseChanged)
    Q_PROPERTY(QStringList resultTasks READ resultTasks NOTIFY phaseChanged)

public:
    static constexpr std::chrono::milliseconds pollInterval{4000};
    static constexpr int maxPolls = 45;
    static constexpr int summaryLimit = 220;

    struct Services
    {
        VoiceCaptureCoordinator &voice;
        // Reads a note; none when it does not exist (a thrown error counts as none).
        std::function<QCoro::Task<std::optional<JournalEntry>>(QUuid)> fetchEntry;
        // The signed-in user, for remembering the first-run note.
        std::function<std::optional<QUuid>()> currentUserId;
        Preferences &preferences;
        Clock &clock;
    };

    // `demoState`: the value of the "--demo-trial" switch; a recognised one pins the phase.
    explicit QuickNoteTrial(Services services, std::optional<QString> demoState = std::nullopt, QObject *parent = nullptr);
    ~QuickNoteTrial() override;

    const QuickNoteTrialPhase &phase() const { return m_phase; }
    int phaseKind() const { return int(m_phase.kind()); }
    int seconds() const { return m_phase.seconds(); }
    QString phaseText() const { return m_phase.text(); }
    QString resultTitle() const { return m_phase.result().title; }
    QString resultSummary() const { return m_phase.result().summary; }
    QStringList resultTasks() const { return m_phase.result().tasks; }
    VoiceCaptureCoordinator &voice() const { return m_services.voice; }

    // The capture coordinator is recording a voice note (not a meeting).
    bool isRecordingVoiceNote() const;
    // The practice's beat or step is shown: a voice note starting from now on is the practice's take.
    void activate();
    // The practice is left: its take still recording is discarded; a take already stopped goes on to its note.
    void deactivate();
    bool isActive() const { return m_active; }
    bool isPolling() const { return m_polling; }
    // Ends the running note poll; the phase keeps its value.
    void stopPolling();

    // The result the card shows for a processed note.
    static QuickNoteResult resultFrom(const JournalEntry &entry);

Q_SIGNALS:
    void phaseChanged();

private:
    void handleCapturePhase();
    void handleNewVoiceNote();
    void followRecordingSeconds();
    void watchEntry(const QUuid &id);
    void startPolling(const QUuid &id);
    static QCoro::Task<> poll(QPointer<QuickNoteTrial> self, QUuid id, quint64 generation);
    void apply(const QuickNoteTrialEvent &event);
    void applyDemo(const QString &state);

    Services m_services;
    QuickNoteTrialPhase m_phase = QuickNoteTrialPhase::idle();
    std::optional<QUuid> m_watchedEntryId;
    // The capture's state last seen, so only a recording that begins while active is taken as the practice's.
    int m_seenCaptureState = -1;
    bool m_active = false;
    bool m_ownsTake = false;
    quint64 m_pollGeneration = 0;
    bool m_polling = false;
};

} // namespace quorvel
