#pragma once

#include "ChatDetailAutosave.h"
#include "ChatDetailCollaborators.h"
#include "ChatDetailComposerState.h"
#include "ChatDetailExtraDrafts.h"
#include "ChatDetailExtras.h"
#include "ChatDetailHandoff.h"
#include "ChatDetailLinks.h"
#include "ChatDetailProjects.h"
#include "ChatDetailServerCopies.h"
#include "ChatDetailSharing.h"
#include "ChatDetailSheets.h"
#include "ChatDetailTasks.h"
#include "ChatDetailTranslation.h"
#include "ExtrasPage.h"
#include "MacNoteTab.h"

#include "notes/JournalEntry.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class MacNoteComposer;

// The model of one open note page: the note as last known, its selected tab and the services that change
// it. The rest of the page's state is in classes it owns, reached by name: sheets() (sheets, banner, toast,
// long-action flags), autosave() (title and text, owed edits), composerState() (composer, Ask panel),
// extras() (making and removing extras), extraDrafts(), translation(), handoff(), links(), serverCopies(),
// sharing(), projects() and tasks(). They announce through this model's signals, so a view watches one
// object; QML reads the few properties below. Lives on the user-interface thread and is always owned through
// a shared pointer (`create`): a write that has started keeps the model alive until it ends, so it completes
// after its page closed; timers and other tasks hold the model weakly. Its own members by file:
// ChatDetailViewModel.cpp (creation, the note, summary, announcement), ChatDetailPermissions.cpp (ownership,
// edit rights), ChatDetailRequests.cpp (retry), ChatDetailComposer.cpp (the composer).
class ChatDetailViewModel : public QObject, public ExtrasPage, public std::enable_shared_from_this<ChatDetailViewModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A note page makes its model.")
    Q_PROPERTY(QString composerNotice READ composerNoticeText NOTIFY composerNoticeChanged)
    Q_PROPERTY(QString summaryLanguage READ summaryLanguageText NOTIFY summaryLanguageChanged)
    Q_PROPERTY(bool isAskOpen READ isAskOpen WRITE setIsAskOpen NOTIFY isAskOpenChanged)
    Q_PROPERTY(QString titleDraft READ titleDraft WRITE setTitleDraft NOTIFY titleDraftChanged)
    Q_PROPERTY(QString bodyMarkdown READ bodyMarkdown WRITE setBodyMarkdown NOTIFY bodyMarkdownChanged)
    Q_PROPERTY(bool isSavingManualEntry READ isSavingManualEntry NOTIFY isSavingManualEntryChanged)
    Q_PROPERTY(QString entryReferenceError READ entryReferenceErrorText NOTIFY entryReferenceErrorChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY entryChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY entryChanged)
    Q_PROPERTY(bool canEditBody READ canEditBody NOTIFY entryChanged)
    Q_PROPERTY(quorvel::MacNotePlayer *player READ playerObject CONSTANT)
    Q_PROPERTY(quorvel::MacNoteComposer *composer READ composerObject CONSTANT)
    Q_MOC_INCLUDE("MacNoteComposer.h")

public:
    using Collaborators = ChatDetailCollaborators;

    static std::shared_ptr<ChatDetailViewModel> create(JournalEntry entry);
    static std::shared_ptr<ChatDetailViewModel> create(JournalEntry entry, Collaborators collaborators);
    ~ChatDetailViewModel() override;

    // ---- The note and its tab (every assignment announces itself) ----
    const JournalEntry &entry() const { return m_entry; }
    void setEntry(JournalEntry entry);
    const MacNoteTab &selectedTab() const { return m_selectedTab; }
    void setSelectedTab(MacNoteTab tab);

    // ---- What QML reads and writes of composerState(), autosave(), translation() and links() ----
    QString composerNoticeText() const { return m_composerState.composerNotice().value_or(QString()); }
    bool isAskOpen() const { return m_composerState.isAskOpen(); }
    void setIsAskOpen(bool open) { m_composerState.setIsAskOpen(open); }
    Q_INVOKABLE void openAsk() { setIsAskOpen(true); }
    const QString &titleDraft() const { return m_autosave.titleDraft(); }
    void setTitleDraft(const QString &title) { m_autosave.setTitleDraft(title); }
    const QString &bodyMarkdown() const { return m_autosave.bodyMarkdown(); }
    void setBodyMarkdown(const QString &markdown) { m_autosave.setBodyMarkdown(markdown); }
    bool isSavingManualEntry() const { return m_autosave.isSavingManualEntry(); }
    QString summaryLanguageText() const;
    QString entryReferenceErrorText() const;

    // ---- The concerns that keep state of their own ----
    ChatDetailComposerState &composerState() { return m_composerState; }
    const ChatDetailComposerState &composerState() const { return m_composerState; }
    ChatDetailSheets &sheets() { return m_sheets; }
    const ChatDetailSheets &sheets() const { return m_sheets; }
    ChatDetailAutosave &autosave() { return m_autosave; }
    const ChatDetailAutosave &autosave() const { return m_autosave; }
    ChatDetailTranslation &translation() { return m_translation; }
    const ChatDetailTranslation &translation() const { return m_translation; }
    ChatDetailLinks &links() { return m_links; }
    const ChatDetailLinks &links() const { return m_links; }
    ChatDetailHandoff &handoff() { return m_handoff; }
    const ChatDetailHandoff &handoff() const { return m_handoff; }
    ChatDetailExtras &extras() { return m_extras; }
    const ChatDetailExtras &extras() const { return m_extras; }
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
    // Throws the backend's error unchanged; the note is changed only after success.
    QCoro::Task<> updateSummary(QString text);
    // "JournalEntriesRefreshed", then "EntriesUpdated", both without an object.
    void announceEntriesChanged();
    // The texts added after the note's first one, trimmed, blanks left out.
    QStringList followUpTexts() const;

    // ---- Retry (ChatDetailRequests.cpp) ----
    Q_INVOKABLE void retry();
    // One retry at a time; `notRetryable` shows no banner but still tells the lists.
    QCoro::Task<> retryProcessing();

    // ExtrasPage; its banner is the one of sheets().
    QObject *pageObject() override { return this; }
    QUuid pageEntryId() const override { return m_entry.id; }
    void setTopBanner(const std::optional<QString> &banner) override { m_sheets.setTopBanner(banner); }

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
    MacNoteTab m_selectedTab = MacNoteTab::summary();
    // Made last, so each finds the page's services in place.
    friend class ChatDetailAutosave;
    friend class ChatDetailComposerState;
    friend class ChatDetailTranslation;
    friend class ChatDetailLinks;
    friend class ChatDetailHandoff;
    friend class ChatDetailExtras;
    friend class ChatDetailExtraDrafts;
    friend class ChatDetailServerCopies;
    friend class ChatDetailSharing;
    friend class ChatDetailProjects;
    friend class ChatDetailTasks;
    ChatDetailSheets m_sheets{*this};
    ChatDetailAutosave m_autosave{*this, m_entry};
    ChatDetailComposerState m_composerState{*this};
    ChatDetailTranslation m_translation{*this};
    ChatDetailLinks m_links{*this};
    ChatDetailHandoff m_handoff{*this};
    ChatDetailExtras m_extras{*this};
    ChatDetailExtraDrafts m_extraDrafts{*this, m_entry};
    ChatDetailServerCopies m_serverCopies{*this, m_entry};
    ChatDetailSharing m_sharing{*this};
    ChatDetailProjects m_projects{*this};
    ChatDetailTasks m_tasks{*this};
};

} // namespace quorvel
