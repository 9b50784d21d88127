#pragma once

#include "ProjectCaptureVoice.h"

#include "editing/ComposerDraft.h"
#include "notes/JournalEntry.h"
#include "planning/Project.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class AccountDraftStore;
class ThemeStore;

// The capture bar at the foot of a project's notes: a typed note saved at once into the project (and the
// folder the page shows, or the one picked in the bar's chip), or a voice note started, timed, stopped or
// discarded through the capture coordinator. Keeps only its draft (also on this computer, per account), the
// picked folder and the last error.
class ProjectComposerBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A project page makes its composer.")
    Q_PROPERTY(QString draftText READ draftText WRITE setDraftText NOTIFY draftTextChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY draftTextChanged)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY isCreatingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    // "idle", "recording", "uploading" or "error".
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY phaseChanged)
    Q_PROPERTY(bool recordEnabled READ recordEnabled NOTIFY controlsChanged)
    Q_PROPERTY(bool textFieldEnabled READ textFieldEnabled NOTIFY controlsChanged)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY controlsChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY placeholderChanged)
    Q_PROPERTY(QString projectId READ projectIdText CONSTANT)
    Q_PROPERTY(bool showsFolderChip READ showsFolderChip NOTIFY folderChanged)
    Q_PROPERTY(QString pickedThemeId READ pickedThemeIdText NOTIFY folderChanged)
    Q_PROPERTY(bool hasPickedFolder READ hasPickedFolder NOTIFY folderChanged)
    // The picked folder's name (not its emoji); empty when nothing is picked or the store lost it.
    Q_PROPERTY(QString pickedFolderName READ pickedFolderName NOTIFY folderChanged)
    Q_PROPERTY(QString elapsedLabel READ elapsedLabel NOTIFY elapsedLabelChanged)
    // What the disk refused of the recording (empty: nothing), said beside its time.
    Q_PROPERTY(QString diskFullSentence READ diskFullSentence NOTIFY diskFullSentenceChanged)

public:
    // Saves a typed note: title, content, project and folder; the saved note or a throw.
    using CreateEntry =
        std::function<QCoro::Task<JournalEntry>(QString, QString, std::optional<QUuid>, std::optional<QUuid>)>;
    // The page takes in a saved note; awaited before the bar stops showing progress.
    using EntryCreated = std::function<QCoro::Task<>(JournalEntry)>;

    struct Collaborators
    {
        ProjectCaptureVoice &voice;
        ThemeStore &themes;
        // None: the shared note editing service.
        CreateEntry createEntry = nullptr;
        // Where the unsent text is kept; none: the app's composer drafts.
        AccountDraftStore *drafts = nullptr;
    };

    ProjectComposerBarState(Collaborators collaborators, Project project, std::optional<QUuid> themeId,
                            EntryCreated onTextEntryCreated, QObject *parent = nullptr);

    // The first non-empty line, trimmed; over 60 user-perceived characters it is cut to 57 and "…".
    static QString draftTitle(QStringView text);
    // Something besides spaces and tabs (a line break counts).
    static bool canSend(QStringView draft);
    // "%d:%02d" of the whole seconds recorded.
    static QString elapsedLabel(double seconds);

    const QString &draftText() const { return m_draftText; }
    void setDraftText(const QString &text);
    bool canSend() const { return canSend(m_draftText); }
    bool isCreating() const { return m_isCreating; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    ProjectCaptureVoice::Phase phase() const { return m_voice.phase(); }
    QString phaseName() const;
    bool isRecording() const { return phase() == ProjectCaptureVoice::Phase::recording; }
    bool recordEnabled() const;
    bool textFieldEnabled() const;
    bool sendEnabled() const { return canSend() && !m_isCreating; }
    QString placeholder() const;
    QString projectIdText() const;
    bool showsFolderChip() const;
    const std::optional<QUuid> &pickedThemeId() const { return m_pickedThemeId; }
    QString pickedThemeIdText() const;
    bool hasPickedFolder() const { return m_pickedThemeId.has_value(); }
    QString pickedFolderName() const;
    // The folder page's own folder, else the picked one.
    std::optional<QUuid> targetThemeId() const { return m_themeId ? m_themeId : m_pickedThemeId; }
    QString elapsedLabel() const { return elapsedLabel(m_voice.recordingDuration()); }
    QString diskFullSentence() const { return m_voice.diskFullSentence(); }

    // Return in the field and the send button.
    Q_INVOKABLE void submit();
    QCoro::Task<> submitDraft();
    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void cancelRecording();
    // The chip's menu: a folder's id text, empty for "Unsorted".
    Q_INVOKABLE void pickFolder(const QString &themeId);
    // The project's name was edited; its id stays.
    void setProject(Project project);
    // The recording strip's 1 s timer.
    Q_INVOKABLE void tick() { Q_EMIT elapsedLabelChanged(); }

Q_SIGNALS:
    void diskFullSentenceChanged();
    void draftTextChanged();
    void isCreatingChanged();
    void errorMessageChanged();
    void phaseChanged();
    void controlsChanged();
    void folderChanged();
    void elapsedLabelChanged();
    void placeholderChanged();

private:
    void setIsCreating(bool creating);
    void setErrorMessage(std::optional<QString> message);

    ProjectCaptureVoice &m_voice;
    ThemeStore &m_themes;
    CreateEntry m_createEntry;
    Project m_project;
    std::optional<QUuid> m_themeId;
    EntryCreated m_onTextEntryCreated;
    ComposerDraft m_keptDraft;
    QString m_draftText;
    bool m_isCreating = false;
    std::optional<QString> m_errorMessage;
    std::optional<QUuid> m_pickedThemeId;
};

} // namespace quorvel
