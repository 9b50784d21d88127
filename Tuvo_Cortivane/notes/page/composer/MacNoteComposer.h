#pragma once

#include "editing/ComposerDraft.h"
#include "editing/EntryConversationService.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AccountDraftStore;
class AudioInput;
class ChatDetailViewModel;
class Clock;
class MacVoiceRecorder;

// The bar at the foot of a note page that continues the note with typed text or a spoken take. The
// page model owns it, so a transcription, an add and `onSent` run to their end after the bar went away;
// the QML bar only shows its state and calls its actions.
class MacNoteComposer : public QObject
{
    Q_OBJECT
    // The bar's view is MacNoteComposer.qml; this is its model.
    QML_NAMED_ELEMENT(MacNoteComposerModel)
    QML_UNCREATABLE("A note page makes its composer.")
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool draftCameFromVoice READ draftCameFromVoice NOTIFY draftChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY draftChanged)
    Q_PROPERTY(QString errorText READ errorTextOrEmpty NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorTextChanged)
    Q_PROPERTY(bool fieldFocused READ fieldFocused WRITE setFieldFocused NOTIFY fieldFocusedChanged)
    Q_PROPERTY(bool canCompose READ canCompose NOTIFY pageChanged)
    Q_PROPERTY(QString savingLabel READ savingLabel NOTIFY pageChanged)
    Q_PROPERTY(QString recordingText READ recordingText NOTIFY recordingTextChanged)
    Q_PROPERTY(bool isGone READ isGone NOTIFY isGoneChanged)

public:
    enum class Phase { idle, recording, transcribing, composing, saving };

    using Transcribe = std::function<QCoro::Task<QString>(QUuid entryId, QUrl recording)>;
    using AddText = std::function<QCoro::Task<EntryConversationService::AddResult>(
        QUuid entryId, QString text, bool isVoice, EntryConversationService::Progress progress)>;
    using SentAction = std::function<QCoro::Task<>()>;

    static constexpr int bitRate = 128000;
    static inline const QString subdirectory = QStringLiteral("composer");

    struct Collaborators
    {
        AudioInput &microphone;
        Clock &clock;
        // The application's data folder; the takes go to its "composer" folder.
        QString workingFolder;
        // Empty: the shared follow-up service's.
        Transcribe transcribe = nullptr;
        AddText addText = nullptr;
        // Where the unsent text is kept; none: the app's composer drafts.
        AccountDraftStore *drafts = nullptr;
    };

    MacNoteComposer(ChatDetailViewModel &page, Collaborators collaborators, QObject *parent = nullptr);
    ~MacNoteComposer() override;

    // Awaited after a successful add, before the bar returns to rest (the page reloads the note here).
    SentAction onSent;

    Phase phase() const { return m_phase; }
    QString phaseName() const;
    static QString phaseName(Phase phase);
    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft);
    bool draftCameFromVoice() const { return m_draftCameFromVoice; }
    bool canSend() const;
    const std::optional<QString> &errorText() const { return m_errorText; }
    QString errorTextOrEmpty() const { return m_errorText.value_or(QString()); }
    bool hasError() const { return m_errorText.has_value(); }
    bool fieldFocused() const { return m_fieldFocused; }
    void setFieldFocused(bool focused);
    bool isGone() const { return m_isGone; }
    // A Record press is still asking for the microphone or starting the recorder.
    bool isStartingTake() const { return m_startsInFlight > 0; }
    MacVoiceRecorder &recorder() const { return *m_recorder; }

    // Not a meeting, not a typed note without a summary, and the user may edit the note.
    bool canCompose() const;
    static QString savingLabel(const std::optional<EntryConversationService::Step> &step);
    QString savingLabel() const;
    QString recordingText() const;

    Q_INVOKABLE void startVoice();
    Q_INVOKABLE void cancelVoice();
    Q_INVOKABLE void stopAndTranscribe();
    Q_INVOKABLE void send();
    Q_INVOKABLE void discard();
    Q_INVOKABLE void dismissError() { setErrorText(std::nullopt); }
    Q_INVOKABLE void openAsk();
    // Each change of the page's typing request.
    void openTyping();
    Q_INVOKABLE void handleAppear();
    Q_INVOKABLE void handleDisappear();

Q_SIGNALS:
    void phaseChanged();
    void draftChanged();
    void errorTextChanged();
    void fieldFocusedChanged();
    void pageChanged();
    void recordingTextChanged();
    void isGoneChanged();
    // Whether the bar is busy: on every change of phase, and false when the bar goes.
    void busyChanged(bool busy);

private:
    QCoro::Task<> runStartVoice();
    QCoro::Task<> runTranscription(QUuid entryId);
    QCoro::Task<> runSend(QUuid entryId, QString text, bool fromVoice);
    void setPhase(Phase phase);
    void setErrorText(std::optional<QString> text);
    void setDraftCameFromVoice(bool fromVoice);

    QPointer<ChatDetailViewModel> m_page;
    std::unique_ptr<MacVoiceRecorder> m_recorder;
    Transcribe m_transcribe;
    AddText m_addText;
    ComposerDraft m_keptDraft;

    Phase m_phase = Phase::idle;
    QString m_draft;
    bool m_draftCameFromVoice = false;
    std::optional<QString> m_errorText;
    // Why the recorder ended the take by itself (a full disk, the sound server gone); said with its words.
    std::optional<QString> m_takeEndedBecause;
    bool m_isGone = false;
    bool m_fieldFocused = false;
    int m_startsInFlight = 0;
};

} // namespace quorvel
