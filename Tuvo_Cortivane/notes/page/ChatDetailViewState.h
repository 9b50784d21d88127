#pragma once

#include "ChatsViewModel.h"
#include "MacMeetingModel.h"
#include "MacNoteTab.h"

#include "notes/MacLinkedNote.h"
#include "notes/MacNotePlayer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtQml/qqml.h>

#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;
class Clock;
class ClockTimer;
class ExitWork;
class MacExtrasInFlight;
class NotificationCenter;
class TaskStore;
struct ChatDetailExtraConfirmation;
struct EntryReference;
struct JournalEntry;
struct JournalTask;

// The note page: holds its model for the page's life, keeps the model, the notes list, the meeting
// model and the assistant's strip in step while it shows, answers Space and the arrows, runs the toast,
// and derives what its regions show. The closing save holds the model until the title, the text and
// the three drafts are written, after the page went away.
//
// Split by concern: ChatDetailViewState.cpp (life, keys, toast, callbacks), ChatDetailViewValues.cpp
// (derived values). ChatDetailView.qml assembles the page: top bar, player bar, the column (header; tab
// strip and tab, a failed note's attachments, or a typed note's plain sections with the body editor),
// pill and composer over its foot, the Ask panel (beside the note while the note keeps 400 px and the
// panel 280–340 px, else over the note's side), the toast (1.8 s on the Clock, each toast its own timer),
// the sheets and the extras question; Space and the arrows go through MacNoteKeysModifier. The note's
// long text is cut into paragraphs on the thread pool when the page opens
// (NotePageFormat::prepareParagraphs; the last four cuts are kept). The page and the list stay in step
// through ChatsViewModel::applyEntryUpdate, which ignores an equal `updatedAt` and so ends the exchange.
class ChatDetailViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject NOTIFY pageChanged)
    Q_PROPERTY(quorvel::MacMeetingModel *meeting READ meeting CONSTANT)
    Q_PROPERTY(quorvel::ChatsViewModel *chats READ chats WRITE setChats NOTIFY chatsChanged)
    // Opens the note with this id (upper or lower case), once per page: the list's copy, else read.
    Q_PROPERTY(QString entryId READ entryIdText WRITE openListedEntry NOTIFY pageChanged)
    Q_PROPERTY(bool showProjectPicker READ showProjectPicker WRITE setShowProjectPicker NOTIFY sheetsChanged)
    Q_PROPERTY(bool showEntryLinkPicker READ showEntryLinkPicker WRITE setShowEntryLinkPicker NOTIFY sheetsChanged)
    // The task of the task detail sheet, upper case; empty while the sheet is closed.
    Q_PROPERTY(QString detailTaskId READ detailTaskId WRITE setDetailTaskId NOTIFY sheetsChanged)
    // The note action sheet shown ("editSummary", "translateOther", "shareCollaborator", "shareLink"), or "".
    Q_PROPERTY(QString actionSheet READ actionSheet NOTIFY sheetsChanged)
    Q_PROPERTY(QObject *tuvoActions READ tuvoActionsObject NOTIFY pageChanged)
    Q_PROPERTY(QString flashingTaskId READ flashingTaskId NOTIFY flashingTaskIdChanged)
    Q_PROPERTY(QString toast READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool isComposerBusy READ isComposerBusy WRITE setComposerBusy NOTIFY pillChanged)
    Q_PROPERTY(bool isScrollingDown READ isScrollingDown WRITE setIsScrollingDown NOTIFY pillChanged)
    Q_PROPERTY(bool demoRunning READ demoRunning CONSTANT)
    // Derived from the note, the model, the meeting and the tasks.
    Q_PROPERTY(bool hasTabs READ hasTabs NOTIFY contentChanged)
    Q_PROPERTY(bool isFailedWithoutContent READ isFailedWithoutContent NOTIFY contentChanged)
    Q_PROPERTY(bool isMeeting READ isMeeting NOTIFY contentChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY contentChanged)
    // Still processing far past processing's usual minute (ProcessingStall): the status lines rest still and say so.
    Q_PROPERTY(bool isProcessingStalled READ isProcessingStalled NOTIFY contentChanged)
    Q_PROPERTY(QString stallText READ stallText NOTIFY contentChanged)
    Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY contentChanged)
    Q_PROPERTY(bool showsComposer READ showsComposer NOTIFY contentChanged)
    Q_PROPERTY(bool showsPlayButton READ showsPlayButton NOTIFY contentChanged)
    Q_PROPERTY(bool showsProjectMenu READ showsProjectMenu NOTIFY contentChanged)
    Q_PROPERTY(bool titleEditable READ titleEditable NOTIFY contentChanged)
    Q_PROPERTY(QString titlePlaceholder READ titlePlaceholder NOTIFY contentChanged)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY contentChanged)
    Q_PROPERTY(QString originSymbol READ originSymbol NOTIFY contentChanged)
    // What follows the selected tab as well as the note: a switch of tabs tells only these.
    Q_PROPERTY(QString tabNoun READ tabNoun NOTIFY tabChanged)
    Q_PROPERTY(bool hasCopyAction READ hasCopyAction NOTIFY tabChanged)
    Q_PROPERTY(QString selectedTabKey READ selectedTabKey NOTIFY tabChanged)
    Q_PROPERTY(QString rawContent READ rawContent NOTIFY contentChanged)
    Q_PROPERTY(QStringList followUpTexts READ followUpTexts NOTIFY contentChanged)
    Q_PROPERTY(bool extraConfirmationShown READ extraConfirmationShown WRITE setExtraConfirmationShown NOTIFY contentChanged)
    Q_PROPERTY(bool extraConfirmationRemoves READ extraConfirmationRemoves NOTIFY contentChanged)
    Q_PROPERTY(QString extraConfirmationTitle READ extraConfirmationTitle NOTIFY contentChanged)
    Q_PROPERTY(QString extraConfirmationMessage READ extraConfirmationMessage NOTIFY contentChanged)

public:
    // A toast's time on screen, and its fades in and out.
    static constexpr std::chrono::milliseconds toastLifetime{1800};
    static constexpr int toastFadeMs = 200;
    // Space and the arrows move the player this far per press.
    static constexpr double arrowSeekSeconds = 15.0;
    static constexpr std::chrono::milliseconds revealDelay{250};
    static constexpr std::chrono::milliseconds flashLength{1500};

    // Anything absent: the app's shared instance.
    struct Collaborators
    {
        TaskStore *taskStore = nullptr;
        Clock *clock = nullptr;
        NotificationCenter *notifications = nullptr;
        MacExtrasInFlight *extrasInFlight = nullptr;
        std::optional<MacMeetingModel::Collaborators> meeting;
        // Reads a note the notes list does not hold; empty: the shared gateway's.
        std::function<QCoro::Task<std::optional<JournalEntry>>(QUuid)> fetchEntry;
        // What the process waits for before it ends; empty: the shared one.
        ExitWork *exitWork = nullptr;
    };

    explicit ChatDetailViewState(QObject *parent = nullptr);
    explicit ChatDetailViewState(Collaborators collaborators, QObject *parent = nullptr);
    ~ChatDetailViewState() override;

    // The page for a note (made once: a later call with another note changes nothing), at a task if given.
    void init(const JournalEntry &entry, std::optional<QUuid> highlightedTaskId = std::nullopt);
    // The page over a model someone else prepared (the demonstrations).
    void initWithModel(std::shared_ptr<ChatDetailViewModel> model, std::optional<QUuid> highlightedTaskId = std::nullopt);

    ChatDetailViewModel *vm() const { return m_vm.get(); }
    QObject *pageObject() const;
    MacMeetingModel *meeting() const { return m_meeting; }
    ChatsViewModel *chats() const { return m_chats; }
    void setChats(ChatsViewModel *chats);
    QString entryIdText() const;
    void openListedEntry(const QString &entryId);
    bool showProjectPicker() const { return m_showProjectPicker; }
    void setShowProjectPicker(bool shown);
    bool showEntryLinkPicker() const { return m_showEntryLinkPicker; }
    void setShowEntryLinkPicker(bool shown);
    const std::optional<QUuid> &highlightedTaskId() const { return m_highlightedTaskId; }
    const std::optional<QUuid> &detailRequest() const { return m_detailRequest; }
    QString detailTaskId() const;
    void setDetailTaskId(const QString &taskId);
    const std::optional<QUuid> &flashingTask() const { return m_flashingTaskId; }
    QString flashingTaskId() const;
    QString actionSheet() const;
    QObject *tuvoActionsObject() const;
    const std::optional<QString> &toast() const { return m_toast; }
    QString toastText() const { return m_toast.value_or(QString()); }
    bool isComposerBusy() const { return m_isComposerBusy; }
    Q_INVOKABLE void setComposerBusy(bool busy);
    bool isScrollingDown() const { return m_isScrollingDown; }
    void setIsScrollingDown(bool down);
    // Whether a note-page demonstration was asked for at launch; tests set it.
    bool demoRunning() const { return m_demoRunning; }
    void setDemoRunning(bool running) { m_demoRunning = running; }
    TaskStore &taskStore() const;

    // ---- Derived values (ChatDetailViewValues.cpp) ----
    std::optional<MacNotePlayer::Source> recordingSource() const;
    bool isFailedWithoutContent() const;
    std::optional<MacLinkedNote> linkedNote(const EntryReference &reference) const;
    QList<MacLinkedNote> linkedNotes() const;
    std::optional<int> tabBadge(const MacNoteTab &tab) const;
    std::optional<MacNoteTab::CopyAction> visibleTabCopyAction() const;
    // The same for any page model: none while the selected extra is being made; unsaved drafts are copied.
    static std::optional<MacNoteTab::CopyAction> visibleTabCopyAction(const ChatDetailViewModel &page,
                                                                       const QList<JournalTask> &tasks,
                                                                       const std::optional<MeetingMetadata> &meeting,
                                                                       const QList<ActionItemProposal> &proposals);
    bool isNoteTask(const JournalTask &task) const;
    QList<JournalTask> noteTasks() const;
    QList<MacNoteTab> tabs() const;
    Q_INVOKABLE QString selectedTabText() const;
    // The note with each unsaved draft of a text extra in place of its stored text.
    static JournalEntry withDrafts(JournalEntry entry, const std::map<ArtifactKind, QString> &drafts);
    static QString originSymbol(const JournalEntry &entry);
    static QString extraNoun(ArtifactKind kind);
    static QString extraConfirmationTitle(const std::optional<ChatDetailExtraConfirmation> &pending);
    static QString extraConfirmationMessage(const std::optional<ChatDetailExtraConfirmation> &pending);

    bool hasTabs() const { return !tabs().isEmpty(); }
    bool isMeeting() const;
    bool isProcessing() const;
    bool isProcessingStalled() const;
    QString stallText() const;
    bool hasFailure() const;
    bool showsComposer() const;
    bool showsPlayButton() const;
    bool showsProjectMenu() const;
    bool titleEditable() const;
    QString titlePlaceholder() const;
    QString displayTitle() const;
    QString originSymbol() const;
    QString tabNoun() const;
    bool hasCopyAction() const { return visibleTabCopyAction().has_value(); }
    QString selectedTabKey() const;
    QString rawContent() const;
    QStringList followUpTexts() const;
    bool extraConfirmationShown() const;
    void setExtraConfirmationShown(bool shown);
    bool extraConfirmationRemoves() const;
    QString extraConfirmationTitle() const;
    QString extraConfirmationMessage() const;

    // ---- Keys, toast and actions (ChatDetailViewState.cpp) ----
    Q_INVOKABLE bool handleSpaceKey();
    Q_INVOKABLE bool handleArrowKey(int step);
    Q_INVOKABLE void showToast(const QString &text);
    Q_INVOKABLE void playRecording();
    // Copies the visible tab; the confirmation to show, "" when it has nothing to copy.
    Q_INVOKABLE QString copyVisibleTab();
    Q_INVOKABLE void openTaskDetail(const QString &taskId);
    Q_INVOKABLE void openTaskFromPopover(const QString &taskId);
    Q_INVOKABLE void openHandoffFromPopover();
    Q_INVOKABLE void closeActionsPopover();
    Q_INVOKABLE void openProjectPicker() { setShowProjectPicker(true); }
    Q_INVOKABLE void openEntryLinkPicker() { setShowEntryLinkPicker(true); }
    Q_INVOKABLE void confirmDeleteRequest();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void saveTitle();
    // "deleted" or "regenerated", from the more menu.
    Q_INVOKABLE void finishMoreMenuAction(const QString &action);
    // The alert's second button: regenerate or remove the pending extra.
    Q_INVOKABLE void confirmExtra();
    Q_INVOKABLE void openTranslateOther();
    Q_INVOKABLE void closeActionSheet();
    // Gives the composer the page's reload after an addition and its busy report.
    Q_INVOKABLE void wireComposer();
    QCoro::Task<> finishMoreMenu(QString action);
    QCoro::Task<> reloadAfterComposerSent();

    // ---- Lifecycle (ChatDetailViewState.cpp) ----
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    bool isShown() const { return m_shown; }
    // What the closing save awaits; the model stays alive until it ends.
    static QCoro::Task<> closingSave(std::shared_ptr<ChatDetailViewModel> page);

Q_SIGNALS:
    void pageChanged();
    void chatsChanged();
    void sheetsChanged();
    void flashingTaskIdChanged();
    void toastChanged();
    void pillChanged();
    void contentChanged();
    // The selected tab changed, or the content did (every `contentChanged` is followed by this).
    void tabChanged();
    // Asks the view to bring a task row, or the page's end, into view.
    void scrollToTaskRequested(const QString &taskId);
    void scrollToBottomRequested();

private:
    // The selected tab's copy, worked out on the first read after a change (a meeting's joins every turn);
    // dropped before the change reaches the bindings.
    mutable std::optional<std::optional<MacNoteTab::CopyAction>> m_copyAction;
    void adopt(std::shared_ptr<ChatDetailViewModel> model);
    void watchModel();
    void watchChats();
    void applySelectionRule();
    void entryDidChange();
    void chatsEntriesChanged();
    void actionSheetChanged();
    void pageToastChanged();
    void startMeetingLoad();
    void startSharingLoad();
    void setToast(std::optional<QString> text);
    void setFlashingTask(std::optional<QUuid> id);
    QCoro::Task<> revealHighlightedTask(QPointer<ChatDetailViewState> self, QUuid taskId);
    QCoro::Task<> scrollToBottomOnLaunch(QPointer<ChatDetailViewState> self);
    QCoro::Task<> runDataLoad(QPointer<ChatDetailViewState> self);
    QCoro::Task<> runStripReload(QPointer<ChatDetailViewState> self);
    void watchStall();
    static QCoro::Task<> openFetched(QPointer<ChatDetailViewState> self, QUuid entryId);

    std::function<QCoro::Task<std::optional<JournalEntry>>(QUuid)> m_fetchEntry;
    TaskStore *m_taskStore;
    Clock &m_clock;
    NotificationCenter *m_notifications;
    MacExtrasInFlight *m_extrasInFlight;
    ExitWork &m_exitWork;
    // The closing save a quit starts while the page shows.
    quint64 m_exitStep = 0;
    QMetaObject::Connection m_composerBusy;
    std::shared_ptr<ChatDetailViewModel> m_vm;
    MacMeetingModel *m_meeting = nullptr;
    QPointer<ChatsViewModel> m_chats;
    std::optional<QUuid> m_highlightedTaskId;
    std::optional<QUuid> m_flashingTaskId;
    std::optional<QUuid> m_detailRequest;
    std::optional<QString> m_toast;
    std::list<std::unique_ptr<ClockTimer>> m_toastTimers;
    // To the moment the note in progress turns stalled.
    std::unique_ptr<ClockTimer> m_stallTimer;
    bool m_showProjectPicker = false;
    bool m_showEntryLinkPicker = false;
    bool m_isComposerBusy = false;
    bool m_isScrollingDown = false;
    bool m_shown = false;
    bool m_demoRunning;
    QUuid m_loadedMeetingFor;
    QUuid m_sharingLoadedFor;
    QUuid m_entryIdSeen;
    std::optional<int> m_statusSeen;
    bool m_hadActionSheet = false;
    // Page-owned tasks are dropped when the page goes: they check this generation after each wait.
    int m_generation = 0;
};

} // namespace quorvel
