#pragma once

#include "IslandConditions.h"
#include "IslandServices.h"
#include "TuvoCallIslandEarState.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace quorvel {

// What runs, shown in the island's right ear: a dictation (listening with bars and time, transcribing or
// inserting with "esc", the result), a voice note or meeting recording (bars or "Paused", the time, the
// meeting's notes button, then saving) or the call's one-line indicator. A dictation wins over a
// recording, a recording over the call.
// Words that were only copied show the dictation HUD's reason line (`dictation/FallbackReasonTexts`) over the keys
// that paste them in their window (`TextInsertionService::copiedPasteChord`).
class IslandLiveStatesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the capture island")
    // "dictation", "recording", "call" or empty.
    Q_PROPERTY(QString slot READ slot NOTIFY changed)
    // "listening", "busy", "success", "copied", "error" while the slot is "dictation".
    Q_PROPERTY(QString dictationRow READ dictationRow NOTIFY changed)
    Q_PROPERTY(QString busyText READ busyText NOTIFY changed)
    Q_PROPERTY(QString successText READ successText NOTIFY changed)
    Q_PROPERTY(bool looksIncomplete READ looksIncomplete NOTIFY changed)
    // "recording" or "saving" while the slot is "recording".
    Q_PROPERTY(QString recordingRow READ recordingRow NOTIFY changed)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY changed)
    Q_PROPERTY(bool isMeeting READ isMeeting NOTIFY changed)
    Q_PROPERTY(QString savingText READ savingText NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY meterChanged)
    Q_PROPERTY(double time READ time NOTIFY meterChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY meterChanged)
    // What the disk refused of the dictation or recording shown (empty: nothing).
    Q_PROPERTY(QString diskFullSentence READ diskFullSentence NOTIFY changed)
    Q_PROPERTY(quorvel::TuvoCallIslandEarState *callEar READ callEar NOTIFY changed)
    // Words only copied: the HUD's two lines, why (whole at the ear's width) and the keys that paste.
    Q_PROPERTY(QString copiedHeadline READ copiedHeadline NOTIFY changed)
    Q_PROPERTY(QString copiedHint READ copiedHint NOTIFY changed)
    Q_PROPERTY(QString notesLabel READ notesLabel CONSTANT)

public:
    static inline const QString incompleteText = QStringLiteral("Inserted — looks incomplete");
    static inline const QString notesTooltip = QStringLiteral("Meeting notes & attachments");

    explicit IslandLiveStatesState(IslandServices services, QObject *parent = nullptr);
    ~IslandLiveStatesState() override;

    void update(const IslandConditions &conditions, const IslandInputs &inputs);

    QString slot() const;
    QString dictationRow() const;
    QString busyText() const;
    QString successText() const;
    bool looksIncomplete() const;
    QString recordingRow() const;
    bool isPaused() const { return m_inputs.isPaused; }
    bool isMeeting() const { return m_inputs.isMeeting; }
    QString savingText() const;
    double level() const;
    double time() const;
    QString elapsedText() const;
    QString diskFullSentence() const;
    TuvoCallIslandEarState *callEar() const { return m_callEar.get(); }
    QString copiedHeadline() const;
    QString copiedHint() const;
    static QString notesLabel() { return notesTooltip; }

    // "%d:%02d" of the whole seconds; minutes never roll into hours.
    static QString elapsedTextFor(double seconds);

    // "esc" while transcribing or inserting.
    Q_INVOKABLE void cancelDictation();
    // The meeting's notes and attachments window.
    Q_INVOKABLE void showMeetingCompanion();

Q_SIGNALS:
    void changed();
    void meterChanged();

private:
    enum class Slot { none, dictation, recording, call };
    static Slot slotFor(const IslandConditions &conditions, const IslandInputs &inputs);

    IslandServices m_services;
    IslandInputs m_inputs;
    Slot m_slot = Slot::none;
    std::unique_ptr<TuvoCallIslandEarState> m_callEar;
};

} // namespace quorvel
