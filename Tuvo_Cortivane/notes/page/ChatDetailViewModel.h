#pragma once

#include "ChatDetailAutosave.h"
#include "ChatDetailBackend.h"
#include "ChatDetailExtraDrafts.h"
#include "ChatDetailHandoff.h"
#include "ChatDetailLinks.h"
#include "ChatDetailProjects.h"
#include "ChatDetailServerCopies.h"
#include "ChatDetailSharing.h"
#include "ChatDetailTasks.h"
#include "ChatDetailTranslation.h"
#include "ChatDetailTypes.h"
#include "ExtrasPage.h"
#include "MacNoteTab.h"

#include "editing/EditMadeOver.h"
#include "editing/EntryConversationService.h"
#include "editing/OwedEdits.h"
#include "notes/ArtifactKind.h"
#include "notes/AutosaveField.h"
#include "notes/JournalEntry.h"
#include "notes/MacNotePlayer.h"
#include "sharing/SharedEntry.h"
#include "support/Clock.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AccountDraftStore;
class EntryActionService;
class EntryEditService;
class EntryManualEditService;
class MacEntryActionsModel;
class MacExtrasInFlight;
class MacNoteComposer;
class NotificationCenter;
class OwedEdits;

// The model of one open note page: the note as last known, the page's own state (tab, composer, sheets,
// banners, the title and text with their autosave and owed edits) and the services that change the note.
// What keeps state of its own is a class it owns, reached by name: translation(), handoff(), extraDrafts(),
// links(), serverCopies(), sharing(), projects() and tasks(); they announce changes through this model's
// signals, so a view watches one object. Lives on the user-interface thread and is always owned through a
// shared pointer (`create`): a write that has started keeps the model alive until it ends, so it completes
// after its page closed; timers and other tasks hold the model weakly. Its own members by file:
// ChatDetailViewModel.cpp (state, creation, notice, summary, the note's texts, change announcement),
// ChatDetailPermissions.cpp (ownership, edit rights), ChatDetailAutosave.cpp (title and text),
// ChatDetailRequests.cpp (retry, questions), ChatDetailExtras.cpp (making and removing extras, delivery to
// live pages), ChatDetailComposer.cpp (the composer).
class ChatDetailViewModel : public QObject, public ExtrasPage, public std::enable_shared_from_this<ChatDetailViewModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A note page makes its model.")
    Q_PROPERTY(QString composerError READ composerErrorText NOTIFY composerErrorChanged)
    Q_PROPERTY(QString composerNotice READ composerNoticeText NOTIFY composerNoticeChanged)
    Q_PROPERTY(bool isAsking READ isAsking NOTIFY isAskingChanged)
    Q_PROPERTY(QString summaryLanguage READ summaryLanguageText NOTIFY summaryLanguageChanged)
    Q_PROPERTY(bool isAskOpen READ isAskOpen WRITE setIsAskOpen NOTIFY isAskOpenChanged)
    Q_PROPERTY(int composeTextRequest READ composeTextRequest WRITE setComposeTextRequest NOTIFY composeTextRequestChanged)
    Q_PROPERTY(QString titleDraft READ titleDraft WRITE setTitleDraft NOTIFY titleDraftChanged)
    Q_PROPERTY(QString bodyMarkdown READ bodyMarkdown WRITE setBodyMarkdown NOTIFY bodyMarkdownChanged)
    Q_PROPERTY(bool isSavingManualEntry READ isSavingManualEntry NOTIFY isSavingManualEntryChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting WRITE setIsDeleting NOTIFY isDeletingChanged)
    Q_PROPERTY(bool deleteConfirmShowing READ deleteConfirmShowing WRITE setDeleteConfirmShowing NOTIFY deleteConfirmShowingChanged)
    Q_PROPERTY(bool isRegeneratingSummary READ isRegeneratingSummary WRITE setIsRegeneratingSummary NOTIFY isRegeneratingSummaryChanged)
    Q_PROPERTY(bool isRegeneratingTranscription READ isRegeneratingTranscription WRITE setIsRegeneratingTranscription
                   NOTIFY isRegeneratingTranscriptionChanged)
    Q_PROPERTY(bool isRetrying READ isRetrying NOTIFY isRetryingChanged)
    Q_PROPERTY(QString topBanner READ topBannerText NOTIFY topBannerChanged)
    Q_PROPERTY(QString entryReferenceError READ entryReferenceErrorText NOTIFY entryReferenceErrorChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY entryChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY entryChanged)
    Q_PROPERTY(bool canEditBody READ canEditBody NOTIFY entryChanged)
    Q_PROPERTY(quorvel::MacNotePlayer *player READ playerObject CONSTANT)
    Q_PROPERTY(quorvel::MacNoteComposer *composer READ composerObject CONSTANT)
    Q_MOC_INCLUDE("MacNoteComposer.h")

public:
    using ActionSheet = ChatDetailActionSheet;
    using PageToast = ChatDetailPageToast;
    using ExtraConfirmation = ChatDetailExtraConfirmation;

    static constexpr Clock::Duration composerNoticeLifetime{5000};

    // The four services of the note page in their order; anything absent is the app's shared instance
    // (the strip model and the player are made on first use, for the note's id).
    struct Collaborators
    {
        EntryManualEditService *manualEdits = nullptr;
        EntryActionService *actions = nullptr;
        EntryEditService *edits = nullptr;
        MacEntryActionsModel *tuvoActions = nullptr;

        Clock *clock = nullptr;
        NotificationCenter *notifications = nullptr;
        MacExtrasInFlight *extrasInFlight = nullptr;
        // The edits the backend has not taken, kept past the page; none: the app's.
        OwedEdits *owedEdits = nullptr;
        // Where the composer keeps its unsent text; none: the app's composer drafts.
        AccountDraftStore *composerDrafts = nullptr;
        // The signed-in user's id; none: the shared gateway's.
        std::function<std::optional<QUuid>()> currentUserId = nullptr;
        // The notes shared with the user; none: the shared collaboration service's.
        std::function<QList<SharedEntry>()> sharedWithMe = nullptr;
        std::optional<MacNotePlayer::Collaborators> player = std::nullopt;
        // Functions left empty: the shared services (extras over `actions`).
        ChatDetailBackend backend;
    };

    static std::shared_ptr<ChatDetailViewModel> create(JournalEntry entry);
    static std::shared_ptr<ChatDetailViewModel> create(JournalEntry entry, Collaborators collaborators);
    ~ChatDetailViewModel() override;

    // ---- The note and the page's state (published; every assignment announces itself) ----
    const JournalEntry &entry() const { return m_entry; }
    void setEntry(JournalEntry entry);
    const std::optional<QString> &composerError() const { return m_composerError; }
    QString composerErrorText() const { return m_composerError.value_or(QString()); }
    void setComposerError(std::optional<QString> error);
    const std::optional<EntryConversationService::Step> &composerStep() const { return m_composerStep; }
    void setComposerStep(std::optional<EntryConversationService::Step> step);
    const std::optional<QString> &composerNotice() const { return m_composerNotice; }
    QString composerNoticeText() const { return m_composerNotice.value_or(QString()); }
    bool isAsking() const { return m_isAsking; }
    void setIsAsking(bool asking);
    const MacNoteTab &selectedTab() const { return m_selectedTab; }
    void setSelectedTab(MacNoteTab tab);
    QString summaryLanguageText() const;
    bool isAskOpen() const { return m_isAskOpen; }
    void setIsAskOpen(bool open);
    int composeTextRequest() const { return m_composeTextRequest; }
    void setComposeTextRequest(int request);
    const std::optional<ExtraConfirmation> &extraToConfirm() const { return m_extraToConfirm; }
    void setExtraToConfirm(std::optional<ExtraConfirmation> confirmation);
    const std::optional<PageToast> &pageToast() const { return m_pageToast; }
    void setPageToast(std::optional<PageToast> toast);
    // The editors' face of autosave().
    const QString &titleDraft() const { return m_autosave.titleDraft(); }
    void setTitleDraft(const QString &title) { m_autosave.setTitleDraft(title); }
    const QString &bodyMarkdown() const { return m_autosave.bodyMarkdown(); }
    void setBodyMarkdown(const QString &markdown) { m_autosave.setBodyMarkdown(markdown); }
    bool isSavingManualEntry() const { return m_autosave.isSavingManualEntry(); }
    const std::optional<ActionSheet> &activeActionSheet() const { return m_activeActionSheet; }
    void setActiveActionSheet(std::optional<ActionSheet> sheet);
    bool isDeleting() const { return m_isDeleting; }
    void setIsDeleting(bool deleting);
    bool deleteConfirmShowing() const { return m_deleteConfirmShowing; }
    void setDeleteConfirmShowing(bool showing);
    bool isRegeneratingSummary() const { return m_isRegeneratingSummary; }
    void setIsRegeneratingSummary(bool regenerating);
    bool isRegeneratingTranscription() const { return m_isRegeneratingTranscription; }
    void setIsRegeneratingTranscription(bool regenerating);
    bool isRetrying() const { return m_isRetrying; }
    void setIsRetrying(bool retrying);
    const std::optional<QString> &topBanner() const { return m_topBanner; }
    QString topBannerText() const { return m_topBanner.value_or(QString()); }
    void setTopBanner(const std::optional<QString> &banner) override;
    Q_INVOKABLE void dismissTopBanner() { setTopBanner(std::nullopt); }
    QString entryReferenceErrorText() const;

    // ---- The concerns that keep state of their own ----
    ChatDetailAutosave &autosave() { return m_autosave; }
    const ChatDetailAutosave &autosave() const { return m_autosave; }
    ChatDetailTranslation &translation() { return m_translation; }
    const ChatDetailTranslation &translation() const { return m_translation; }
    ChatDetailLinks &links() { return m_links; }
    const ChatDetailLinks &links() const { return m_links; }
    ChatDetailHandoff &handoff() { return m_handoff; }
    const ChatDetailHandoff &handoff() const { return m_handoff; }
    ChatDetailExtraDrafts &extraDrafts() { return m_extraDrafts; }
    const ChatDetailExtraDrafts &extraDrafts() const { return m_extraDrafts; }
    ChatDetailServerCopies &serverCopies() { return m_serverCopies; }
    ChatDetailSharing &sharing() { return m_sharing; }
    const ChatDetailSharing &sharing() const { return m_sharing; }
    ChatDetailProjects &projects() { return m_projects; }
    const ChatDetailProjects &projects() const { return m_projects; }
    ChatDetailTasks &tasks() { return m_tasks; }

    // ---- Services and replaceable functions (set once; the functions may be replaced by demos) ----
    MacNotePlayer &player();
    MacNotePlayer *playerObject() { return &player(); }
    // The composer at the page's foot, made on first use over the app's microphone and follow-up service
    // (ChatDetailComposer.cpp); it outlives its bar so that its work ends after the bar went.
    MacNoteComposer &composer();
    MacNoteComposer *composerObject() { return &composer(); }
    EntryManualEditService &manualEdits() const { return m_manualEdits; }
    EntryEditService &edits() const { return m_edits; }
    EntryActionService &actions();
    MacEntryActionsModel &tuvoActions();
    // The strip model when the page made or was given one.
    MacEntryActionsModel *tuvoActionsIfMade() const { return m_tuvoActions; }

    // ---- Ownership and edit rights (ChatDetailPermissions.cpp) ----
    // Nobody signed in: the page behaves as its owner's.
    bool isOwner() const;
    // The owner, or a share that allows editing, while the note is on the server as far as the page knows.
    bool canEdit() const;
    // Typed and Claude-made notes that are not processing, for an editor.
    bool canEditBody() const;
    // The share through which another user gave this note to the signed-in user, if any.
    std::optional<SharedEntry> sharedEntry() const;
    QList<ArtifactKind> extrasInFlight() const;
    bool isTranslating() const;

    // ---- Page actions (ChatDetailViewModel.cpp) ----
    Q_INVOKABLE void openAsk() { setIsAskOpen(true); }
    // Shown at the composer; clears itself after 5 s (a newer notice gets its own 5 s).
    void showComposerNotice(std::optional<QString> text);
    Q_INVOKABLE void showComposerNoticeText(const QString &text) { showComposerNotice(text); }
    // Throws the backend's error unchanged; the note is changed only after success.
    QCoro::Task<> updateSummary(QString text);
    // "JournalEntriesRefreshed", then "EntriesUpdated", both without an object.
    void announceEntriesChanged();

    // ---- Retry and questions (ChatDetailRequests.cpp) ----
    Q_INVOKABLE void retry();
    // One retry at a time; `notRetryable` shows no banner but still tells the lists.
    QCoro::Task<> retryProcessing();
    // False when blank, while another question runs, or when sending failed (the question is taken
    // back out of the history).
    QCoro::Task<bool> askQuestion(QString question);

    // ---- The note's texts (ChatDetailViewModel.cpp) ----
    // The texts added after the note's first one, trimmed, blanks left out.
    QStringList followUpTexts() const;

    // ---- Generated extras (ChatDetailExtras.cpp) ----
    bool isOwnedAndSettled() const;
    bool canAddText() const;
    QList<ArtifactKind> availableExtras() const;
    bool isMakingExtra(ArtifactKind kind) const;
    void generateExtra(ArtifactKind kind);
    // Asks first when the extra has text of its own.
    void requestRegenerate(ArtifactKind kind);
    void removeExtra(ArtifactKind kind);
    void pageDidAppear();
    void unloadAudioSummary();
    // This page when it shows the note, then the note's live page when that is another one.
    QList<ChatDetailViewModel *> livePages(const QUuid &entryId);
    ChatDetailViewModel *applyArtifactWriteToLivePages(const EntryArtifactWrite &write, const QUuid &entryId);
    void reportExtraFailure(const std::exception_ptr &error, const QString &phrase, const QUuid &entryId);
    static QString extraReadyToast(ArtifactKind kind);
    static QString extraRemovedToast(ArtifactKind kind);
    void showPageToast(const QString &text);

    // ExtrasPage
    QObject *pageObject() override { return this; }
    QUuid pageEntryId() const override { return m_entry.id; }

Q_SIGNALS:
    void entryChanged();
    void composerErrorChanged();
    void composerStepChanged();
    void composerNoticeChanged();
    void isAskingChanged();
    void selectedTabChanged();
    void summaryLanguageChanged();
    void isAskOpenChanged();
    void composeTextRequestChanged();
    void artifactDraftsChanged();
    void extraToConfirmChanged();
    void pageToastChanged();
    void titleDraftChanged();
    void bodyMarkdownChanged();
    void isSavingManualEntryChanged();
    void manualEntryErrorChanged();
    void unsavedNoticeChanged();
    void activeActionSheetChanged();
    void isDeletingChanged();
    void deleteConfirmShowingChanged();
    void isRegeneratingSummaryChanged();
    void isRegeneratingTranscriptionChanged();
    void isRetryingChanged();
    void topBannerChanged();
    void projectsChanged();
    void isLoadingProjectsChanged();
    void isUpdatingProjectChanged();
    void projectErrorChanged();
    void entryReferencesChanged();
    void referencedEntriesChanged();
    void entryReferenceErrorChanged();
    void publicShareLinkChanged();
    void entryCollaboratorsChanged();
    void extrasInFlightChanged();

private:
    struct Passkey
    {
    };

public:
    ChatDetailViewModel(Passkey, JournalEntry entry, Collaborators collaborators);

private:
    std::optional<QUuid> currentUserId() const;
    void setComposerNotice(std::optional<QString> notice);
    QCoro::Task<> runExtraGeneration(ArtifactKind kind, QUuid entryId, bool regenerate);
    QCoro::Task<> runExtraRemoval(ArtifactKind kind, QUuid entryId, JournalEntry previous);

    // The services.
    EntryManualEditService &m_manualEdits;
    EntryActionService *m_actions;
    EntryEditService &m_edits;
    MacEntryActionsModel *m_tuvoActions;
    Clock &m_clock;
    NotificationCenter &m_notifications;
    MacExtrasInFlight &m_extrasInFlight;
    OwedEdits &m_owed;
    AccountDraftStore *m_composerDrafts;
    std::function<std::optional<QUuid>()> m_currentUserId;
    std::function<QList<SharedEntry>()> m_sharedWithMe;
    std::optional<MacNotePlayer::Collaborators> m_playerCollaborators;
    MacNotePlayer *m_player = nullptr;
    MacNoteComposer *m_composer = nullptr;
    ChatDetailBackend m_backend;

    // The page's state.
    JournalEntry m_entry;
    std::optional<QString> m_composerError;
    std::optional<EntryConversationService::Step> m_composerStep;
    std::optional<QString> m_composerNotice;
    std::unique_ptr<ClockTimer> m_noticeDismissTask;
    bool m_isAsking = false;
    MacNoteTab m_selectedTab = MacNoteTab::summary();
    bool m_isAskOpen = false;
    int m_composeTextRequest = 0;
    std::optional<ExtraConfirmation> m_extraToConfirm;
    std::optional<PageToast> m_pageToast;


    // Title and text.
    std::optional<ActionSheet> m_activeActionSheet;
    bool m_isDeleting = false;
    bool m_deleteConfirmShowing = false;
    bool m_isRegeneratingSummary = false;
    bool m_isRegeneratingTranscription = false;
    bool m_isRetrying = false;
    std::optional<QString> m_topBanner;

    // Made last, so each finds the page's services in place.
    friend class ChatDetailAutosave;
    friend class ChatDetailTranslation;
    friend class ChatDetailLinks;
    friend class ChatDetailHandoff;
    friend class ChatDetailExtraDrafts;
    friend class ChatDetailServerCopies;
    friend class ChatDetailSharing;
    friend class ChatDetailProjects;
    friend class ChatDetailTasks;
    ChatDetailAutosave m_autosave{*this, m_entry};
    ChatDetailTranslation m_translation{*this};
    ChatDetailLinks m_links{*this};
    ChatDetailHandoff m_handoff{*this};
    ChatDetailExtraDrafts m_extraDrafts{*this, m_entry};
    ChatDetailServerCopies m_serverCopies{*this, m_entry};
    ChatDetailSharing m_sharing{*this};
    ChatDetailProjects m_projects{*this};
    ChatDetailTasks m_tasks{*this};
};

} // namespace quorvel
