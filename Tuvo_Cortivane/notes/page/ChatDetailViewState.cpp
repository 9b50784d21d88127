/*
 * Runs the life of one note page around a model that is taken once, by init or initWithModel, and
 * wired up by adopt. A changed note goes from entryDidChange out to the notes list, and a changed
 * list comes back through chatsEntriesChanged into the model; both end in contentChanged, which
 * the bindings follow. appear and disappear bracket the loads, the player and the closing save,
 * and appear may come before the model does. Work that waits runs in coroutines that hold guarded
 * pointers, since the page can be destroyed during each wait.
 */
#include "ChatDetailViewState.h"

#include "notes/ProcessingStall.h"

#include "support/ExitWork.h"

#include "ChatDetailViewModel.h"
#include "ChatsViewModel.h"
#include "MacEntryActionsModel.h"
#include "MacExtrasInFlight.h"
#include "MacNoteComposer.h"
#include "MacNoteTranscriptTabState.h"
#include "NotePageFormat.h"

#include "assistant/TuvoStripController.h"
#include "EntryPageDemo.h"
#include "gateway/SupabaseService.h"
#include "notes/JournalEntry.h"
#include "notes/NoteRowGateway.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "tasks/TaskStore.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

namespace {

// QUuid prints lower case, so every id handed to the view passes through toUpper to compare equal
// as text; no id gives an empty string.
QString upperIdText(const std::optional<QUuid> &id)
{
    return id ? id->toString(QUuid::WithoutBraces).toUpper() : QString();
}

// The parameters are taken by value because the coroutine's frame must own them across the waits.
// A null store skips the task reload, which finishMoreMenu uses for a regenerated note.
QCoro::Task<> detailViewReloadAfterSent(QPointer<ChatsViewModel> chats, TaskStore *store, QUuid entryId)
{
    // The list's row first, then the tasks the addition made; each keeps its own errors.
    if (chats)
        co_await chats->reloadEntry(entryId);
    if (store)
        co_await store->load(true);
}

QCoro::Task<> detailViewMeetingLoad(QPointer<MacMeetingModel> meeting, QUuid entryId)
{
    if (meeting)
        co_await meeting->load(entryId);
}

QCoro::Task<> detailViewSharingLoad(std::weak_ptr<ChatDetailViewModel> page)
{
    // The locked pointer lives in the coroutine's frame, so the model stays alive until the load
    // has ended; if it is already gone, nothing is loaded.
    if (const std::shared_ptr<ChatDetailViewModel> model = page.lock())
        co_await model->sharing().loadSharingState();
}

QCoro::Task<std::optional<JournalEntry>> detailViewSharedFetch(QUuid entryId)
{
    // The gateway is a local of this coroutine and not a temporary of the caller, so it lives as
    // long as the read it started.
    NoteRowGateway notes(SupabaseService::shared());
    QCoro::Task<std::optional<JournalEntry>> loading = notes.fetchEntryIfPresent(entryId);
    co_return co_await std::move(loading);
}

QCoro::Task<> detailViewTaskLoad(TaskStore *store)
{
    co_await store->load(false);
}

} // namespace

ChatDetailViewState::ChatDetailViewState(QObject *parent)
    : ChatDetailViewState(Collaborators{}, parent)
{
}

// The clock and the exit work are kept as references and must outlive the page. The task store and
// the extras registry may stay null: they are resolved to the shared ones at each use.
ChatDetailViewState::ChatDetailViewState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_fetchEntry(collaborators.fetchEntry ? std::move(collaborators.fetchEntry) : &detailViewSharedFetch)
    , m_taskStore(collaborators.taskStore)
    , m_clock(collaborators.clock ? *collaborators.clock : Clock::system())
    , m_notifications(collaborators.notifications)
    , m_extrasInFlight(collaborators.extrasInFlight)
    , m_exitWork(collaborators.exitWork ? *collaborators.exitWork : ExitWork::shared())
    , m_demoRunning(EntryPageDemo::requestedMode().has_value())
{
    // Parented to the page, so Qt deletes the meeting model with it.
    m_meeting = collaborators.meeting ? new MacMeetingModel(*collaborators.meeting, this) : new MacMeetingModel(this);
    connect(m_meeting, &MacMeetingModel::metadataChanged, this, &ChatDetailViewState::contentChanged);
    connect(m_meeting, &MacMeetingModel::proposalsChanged, this, &ChatDetailViewState::contentChanged);
    connect(&taskStore(), &TaskStore::tasksChanged, this, &ChatDetailViewState::contentChanged);
    // First of all the slots: the bindings told next read a fresh copy.
    connect(this, &ChatDetailViewState::tabChanged, this, [this] { m_copyAction.reset(); });
    // Connected before any outside slot can be, so a binding that follows contentChanged also
    // reads after the cached copy was dropped: contentChanged, then tabChanged, then the reset,
    // then the bindings.
    connect(this, &ChatDetailViewState::contentChanged, this, &ChatDetailViewState::tabChanged);
}

ChatDetailViewState::~ChatDetailViewState()
{
    // A page destroyed while showing still writes what was typed.
    if (m_shown)
        disappear();
    // The model, its player and its composer outlive the page, and a view that still holds the page hears
    // of its end only in QObject's destructor: what they announce then must not reach this half-gone page.
    if (m_vm) {
        // Removes only the connections whose receiver is this page. The autosave connections from
        // watchModel have the model as receiver and go on working.
        m_vm->disconnect(this);
        m_vm->player().disconnect(this);
    }
    // The composer is a sender of its own, which the two disconnects above do not cover. If none
    // was wired, the handle is empty and this does nothing.
    QObject::disconnect(m_composerBusy);
}

TaskStore &ChatDetailViewState::taskStore() const
{
    return m_taskStore ? *m_taskStore : TaskStore::shared();
}

void ChatDetailViewState::init(const JournalEntry &entry, std::optional<QUuid> highlightedTaskId)
{
    if (m_vm)
        return;
    // Set before adopt, because adopt may run appear at once, and appear reads it to start the
    // reveal.
    m_highlightedTaskId = highlightedTaskId;
    adopt(ChatDetailViewModel::create(entry));
}

void ChatDetailViewState::initWithModel(std::shared_ptr<ChatDetailViewModel> model, std::optional<QUuid> highlightedTaskId)
{
    // A null model leaves the page empty, so a later init can still fill it.
    if (m_vm || !model)
        return;
    m_highlightedTaskId = highlightedTaskId;
    adopt(std::move(model));
}

void ChatDetailViewState::adopt(std::shared_ptr<ChatDetailViewModel> model)
{
    m_vm = std::move(model);
    // What was last seen is seeded before the signals are connected, so the first entryChanged is
    // compared with the adopted note. A note that arrives already completed therefore does not
    // count as just completed.
    m_entryIdSeen = m_vm->entry().id;
    m_statusSeen = int(m_vm->entry().processingStatus);
    m_hadActionSheet = m_vm->sheets().activeActionSheet().has_value();
    watchModel();
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
    // The page was shown before it had a model, and appear then stopped after setting the flag.
    // Clearing the flag lets appear pass its own guard and do the rest now.
    if (m_shown) {
        m_shown = false;
        appear();
    }
}

QObject *ChatDetailViewState::pageObject() const
{
    return m_vm.get();
}

QString ChatDetailViewState::entryIdText() const
{
    return m_vm ? m_vm->entry().id.toString(QUuid::WithoutBraces).toUpper() : QString();
}

void ChatDetailViewState::openListedEntry(const QString &entryId)
{
    // Parsing makes the letter case irrelevant; text that is no id becomes the null id and is
    // ignored.
    const QUuid id = QUuid::fromString(entryId);
    if (m_vm || id.isNull())
        return;
    if (m_chats) {
        // Held in a local list so that `listed` stays valid while init emits signals whose slots
        // may change the list.
        const QList<JournalEntry> listedEntries = m_chats->entries();
        for (const JournalEntry &listed : listedEntries) {
            if (listed.id == id) {
                init(listed);
                return;
            }
        }
    }
    // Until a read ends the page has no model, so a second id can start a second read. The first
    // note to arrive is taken and init ignores the other.
    fireAndForget(openFetched(this, id), QStringLiteral("NotePageOpen"));
}

QCoro::Task<> ChatDetailViewState::openFetched(QPointer<ChatDetailViewState> self, QUuid entryId)
{
    // No check of `self` is needed yet: a QCoro task runs up to its first wait inside the caller's
    // own call.
    QCoro::Task<std::optional<JournalEntry>> reading = self->m_fetchEntry(entryId);
    const std::optional<JournalEntry> entry = co_await std::move(reading);
    // A page that went, or opened another note meanwhile, takes nothing; a note that is gone shows nothing.
    if (self && entry)
        self->init(*entry);
}

void ChatDetailViewState::setChats(ChatsViewModel *chats)
{
    if (m_chats == chats)
        return;
    // The former list must be cut off first, or its entriesChanged would go on reaching this page.
    if (m_chats)
        m_chats->disconnect(this);
    m_chats = chats;
    if (m_chats)
        connect(m_chats, &ChatsViewModel::entriesChanged, this, &ChatDetailViewState::chatsEntriesChanged);
    Q_EMIT chatsChanged();
    Q_EMIT contentChanged();
}

void ChatDetailViewState::watchModel()
{
    ChatDetailViewModel *vm = m_vm.get();
    connect(vm, &ChatDetailViewModel::entryChanged, this, &ChatDetailViewState::entryDidChange);
    // Extras being made can change which tabs exist, so the selection is put right before the
    // bindings are told.
    connect(vm, &ChatDetailViewModel::extrasInFlightChanged, this, [this] {
        applySelectionRule();
        Q_EMIT contentChanged();
    });
    // Goes to tabChanged alone, so a mere switch of tabs does not make the bindings of
    // contentChanged read again.
    connect(vm, &ChatDetailViewModel::selectedTabChanged, this, &ChatDetailViewState::tabChanged);
    // A braced list under `auto` needs a single pointer type: each signal here must have the same
    // signature, and one with other arguments needs its own connect.
    for (auto change : {&ChatDetailViewModel::artifactDraftsChanged,
                        &ChatDetailViewModel::extraToConfirmChanged, &ChatDetailViewModel::summaryLanguageChanged,
                        &ChatDetailViewModel::entryReferencesChanged, &ChatDetailViewModel::referencedEntriesChanged})
        connect(vm, change, this, &ChatDetailViewState::contentChanged);
    // The model is both sender and receiver, so the bare pointer cannot outlast the connection,
    // and edits are still scheduled when the page is gone.
    connect(vm, &ChatDetailViewModel::titleDraftChanged, vm, [vm] { vm->autosave().scheduleTitleSave(); });
    connect(vm, &ChatDetailViewModel::bodyMarkdownChanged, vm, [vm] { vm->autosave().scheduleBodySave(); });
    connect(vm, &ChatDetailViewModel::activeActionSheetChanged, this, &ChatDetailViewState::actionSheetChanged);
    connect(vm, &ChatDetailViewModel::pageToastChanged, this, &ChatDetailViewState::pageToastChanged);
    connect(&vm->player(), &MacNotePlayer::isPresentedChanged, this, &ChatDetailViewState::contentChanged);
    connect(&vm->player(), &MacNotePlayer::sourceChanged, this, &ChatDetailViewState::contentChanged);
    watchStall();
}

// One timer to the moment a note in progress turns stalled; its status lines then rest.
void ChatDetailViewState::watchStall()
{
    // Dropped first, so at most one timer is held and a note that finished or changed leaves none
    // behind. With the stall at 12:10:00 and the clock at 12:08:30, the new one runs 90,000 ms; a
    // moment already past needs no timer.
    m_stallTimer.reset();
    const std::optional<QDateTime> stalled = m_vm ? ProcessingStall::stalledAt(m_vm->entry()) : std::nullopt;
    if (stalled && *stalled > m_clock.now())
        m_stallTimer = m_clock.singleShot(std::chrono::milliseconds(m_clock.now().msecsTo(*stalled)),
                                          [this] { Q_EMIT contentChanged(); });
}

void ChatDetailViewState::applySelectionRule()
{
    const QList<MacNoteTab> list = tabs();
    // A note without tabs keeps its selection. With the tabs summary and transcript and the tasks
    // tab selected, the selection falls back to the summary.
    if (!list.isEmpty() && !list.contains(m_vm->selectedTab()))
        m_vm->setSelectedTab(MacNoteTab::summary());
}

void ChatDetailViewState::entryDidChange()
{
    applySelectionRule();
    // A copy, because the list's answer to applyEntryUpdate can change the model's note while this
    // method is still running.
    const JournalEntry entry = m_vm->entry();
    watchStall();
    NotePageFormat::prepareParagraphs(MacNoteTranscriptTabState::sourceText(entry),
                                      MacNoteTranscriptTabState::isVoiceLike(entry));
    if (m_chats)
        m_chats->applyEntryUpdate(entry);
    // The note can change its id under the same model. Meeting and sharing are loaded per id, so a
    // shown page asks again; a hidden one leaves that to appear.
    if (entry.id != m_entryIdSeen) {
        m_entryIdSeen = entry.id;
        if (m_shown) {
            startMeetingLoad();
            startSharingLoad();
        }
    }
    const int status = int(entry.processingStatus);
    // Acts on a change of status only: going to completed reloads an owner's strip once, and later
    // updates of the completed note do not. A strip that was not made is left unmade.
    if (m_statusSeen != status) {
        m_statusSeen = status;
        MacEntryActionsModel *strip = m_vm->tuvoActionsIfMade();
        if (entry.processingStatus == ProcessingStatus::completed && strip && strip->isOwner())
            strip->controller().scheduleReload();
    }
    Q_EMIT contentChanged();
}

void ChatDetailViewState::chatsEntriesChanged()
{
    if (!m_vm || !m_chats)
        return;
    const QUuid id = m_vm->entry().id;
    // Kept as a local list, since adopting a copy can lead through entryDidChange back into the
    // list while `listed` is in use.
    const QList<JournalEntry> listedEntries = m_chats->entries();
    for (const JournalEntry &listed : listedEntries) {
        if (listed.id == id) {
            m_vm->serverCopies().adoptServerEntry(listed);
            break;
        }
    }
    Q_EMIT contentChanged();
}

void ChatDetailViewState::actionSheetChanged()
{
    const bool open = m_vm->sheets().activeActionSheet().has_value();
    // Closing a sheet may have changed the link or the collaborators: read them once more.
    if (m_hadActionSheet && !open)
        fireAndForget(detailViewSharingLoad(m_vm), QStringLiteral("NotePageSharing"));
    // Remembered for the next change. None to open and one sheet to another read nothing; only
    // open to none does. That read goes past m_sharingLoadedFor, which would otherwise refuse a
    // second one for the same note.
    m_hadActionSheet = open;
    Q_EMIT sheetsChanged();
}

void ChatDetailViewState::pageToastChanged()
{
    // A cleared page toast is ignored here: the text on screen goes by its own timer.
    if (const std::optional<ChatDetailPageToast> &toast = m_vm->sheets().pageToast())
        showToast(toast->text);
}

void ChatDetailViewState::startMeetingLoad()
{
    const JournalEntry &entry = m_vm->entry();
    if (entry.sourceType != EntrySourceType::meeting || m_loadedMeetingFor == entry.id)
        return;
    // Marked before the load starts, so a call during the load does not start another. The mark
    // stays whatever the result, until appear clears it.
    m_loadedMeetingFor = entry.id;
    fireAndForget(detailViewMeetingLoad(m_meeting, entry.id), QStringLiteral("NotePageMeeting"));
}

void ChatDetailViewState::startSharingLoad()
{
    if (m_sharingLoadedFor == m_vm->entry().id)
        return;
    m_sharingLoadedFor = m_vm->entry().id;
    fireAndForget(detailViewSharingLoad(m_vm), QStringLiteral("NotePageSharing"));
}

void ChatDetailViewState::appear()
{
    if (m_shown)
        return;
    // Set even without a model: adopt looks at this flag to catch up.
    m_shown = true;
    if (!m_vm)
        return;
    m_exitWork.removeStep(m_exitStep);
    // The lambda reads m_vm when the exit work calls it, and from then on the save's own shared
    // pointer holds the model.
    m_exitStep = m_exitWork.addStep(this, ExitWork::Kind::notePage, [this] { return closingSave(m_vm); });
    // Must come before runDataLoad starts, which notes this number to recognise its own showing.
    ++m_generation;
    // Cleared so that each showing loads meeting and sharing afresh, even for the same note.
    m_loadedMeetingFor = QUuid();
    m_sharingLoadedFor = QUuid();
    NotePageFormat::prepareParagraphs(MacNoteTranscriptTabState::sourceText(m_vm->entry()),
                                      MacNoteTranscriptTabState::isVoiceLike(m_vm->entry()));
    startMeetingLoad();
    fireAndForget(detailViewTaskLoad(&taskStore()), QStringLiteral("NotePageTasks"));
    m_vm->extras().pageDidAppear();
    MacEntryActionsModel &strip = m_vm->tuvoActions();
    const bool owner = m_vm->isOwner();
    strip.setIsOwner(owner);
    // For someone else's note the strip is only told so; it neither observes nor reloads.
    if (owner) {
        strip.controller().startObserving();
        fireAndForget(runStripReload(this), QStringLiteral("NotePageStrip"));
    }
    fireAndForget(runDataLoad(this), QStringLiteral("NotePageData"));
    startSharingLoad();
    if (m_highlightedTaskId)
        fireAndForget(revealHighlightedTask(this, *m_highlightedTaskId), QStringLiteral("NotePageReveal"));
    fireAndForget(scrollToBottomOnLaunch(this), QStringLiteral("NotePageScroll"));
}

void ChatDetailViewState::disappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    if (!m_vm)
        return;
    // Makes a data load still waiting from this showing stop at its next check.
    ++m_generation;
    (m_extrasInFlight ? *m_extrasInFlight : MacExtrasInFlight::shared()).unregisterPage(m_vm.get());
    MacNotePlayer &player = m_vm->player();
    player.unload();
    player.setPresented(false);
    // The step that would save at quitting is taken back, because the save starts right here and
    // is tracked instead. The number is left at 0, so it cannot be removed twice.
    m_exitWork.removeStep(std::exchange(m_exitStep, 0));
    // Held until the last write ended, so quitting right after closing the page still waits for it.
    m_exitWork.track(ExitWork::Kind::notePage, closingSave(m_vm), QStringLiteral("NotePageClosingSave"));
}

QCoro::Task<> ChatDetailViewState::closingSave(std::shared_ptr<ChatDetailViewModel> page)
{
    // The shared pointer keeps the model until the last write ended, whatever became of the page.
    co_await page->autosave().saveManualEntry();
    // Each write begins after the one before it has ended. The kinds in the loop are the drafts
    // flushed here; another extra with autosave has to be added to it.
    co_await page->autosave().saveBody();
    for (ArtifactKind kind : {ArtifactKind::linkedIn, ArtifactKind::email, ArtifactKind::handoff})
        co_await page->extraDrafts().flushArtifactAutosave(kind);
}

QCoro::Task<> ChatDetailViewState::runStripReload(QPointer<ChatDetailViewState> self)
{
    if (!self || !self->m_vm)
        co_return;
    MacEntryActionsModel &strip = self->m_vm->tuvoActions();
    QPointer<MacEntryActionsModel> guard(&strip);
    // Not read again but needed: `strip` is only a reference obtained from the model, and this
    // keeps the model alive through the reload.
    std::shared_ptr<ChatDetailViewModel> keep = self->m_vm;
    co_await strip.reloadIfOwner();
}

QCoro::Task<> ChatDetailViewState::runDataLoad(QPointer<ChatDetailViewState> self)
{
    // Appearing, leaving and appearing again takes the number from 1 to 3. A load that noted 1
    // then stops after its first wait and leaves the references to the newer load.
    const int generation = self->m_generation;
    std::shared_ptr<ChatDetailViewModel> page = self->m_vm;
    co_await page->projects().loadProjects();
    if (!self || self->m_generation != generation)
        co_return;
    co_await page->links().loadEntryReferences();
}

QCoro::Task<> ChatDetailViewState::revealHighlightedTask(QPointer<ChatDetailViewState> self, QUuid taskId)
{
    // Leaving the page does not stop the reveal: its flash still ends.
    if (self->tabs().contains(MacNoteTab::tasks()))
        self->m_vm->setSelectedTab(MacNoteTab::tasks());
    // Taken before the wait, because `self` may be null after it; the clock outlives the page. The
    // tab switches at 0 ms, the scroll and the flash start at 250 ms, and the flash ends at 1750
    // ms.
    Clock &clock = self->m_clock;
    co_await clock.sleep(revealDelay);
    if (!self)
        co_return;
    Q_EMIT self->scrollToTaskRequested(upperIdText(taskId));
    self->setFlashingTask(taskId);
    co_await clock.sleep(flashLength);
    if (self)
        self->setFlashingTask(std::nullopt);
}

QCoro::Task<> ChatDetailViewState::scrollToBottomOnLaunch(QPointer<ChatDetailViewState> self)
{
    // Does something only when the process was started with this argument: it asks for the page's
    // end after 5 seconds and once more after 15, if the page still exists.
    if (!QCoreApplication::arguments().contains(QStringLiteral("--scroll-to-bottom")))
        co_return;
    Clock &clock = self->m_clock;
    co_await clock.sleep(std::chrono::seconds(5));
    if (!self)
        co_return;
    Q_EMIT self->scrollToBottomRequested();
    co_await clock.sleep(std::chrono::seconds(10));
    if (self)
        Q_EMIT self->scrollToBottomRequested();
}

void ChatDetailViewState::setShowProjectPicker(bool shown)
{
    if (m_showProjectPicker == shown)
        return;
    m_showProjectPicker = shown;
    Q_EMIT sheetsChanged();
}

void ChatDetailViewState::setShowEntryLinkPicker(bool shown)
{
    if (m_showEntryLinkPicker == shown)
        return;
    m_showEntryLinkPicker = shown;
    // A former failure is not shown again to a new attempt.
    if (m_vm)
        m_vm->links().setEntryReferenceError(std::nullopt);
    Q_EMIT sheetsChanged();
}

QString ChatDetailViewState::detailTaskId() const
{
    return upperIdText(m_detailRequest);
}

void ChatDetailViewState::setDetailTaskId(const QString &taskId)
{
    // Empty or unreadable text parses to the null id, which becomes no request and so closes the
    // sheet.
    const QUuid id = QUuid::fromString(taskId);
    std::optional<QUuid> request = id.isNull() ? std::nullopt : std::optional<QUuid>(id);
    if (m_detailRequest == request)
        return;
    m_detailRequest = request;
    Q_EMIT sheetsChanged();
}

QString ChatDetailViewState::flashingTaskId() const
{
    return upperIdText(m_flashingTaskId);
}

void ChatDetailViewState::setFlashingTask(std::optional<QUuid> id)
{
    // Announced without comparing, so flashing the same task again still reaches the view.
    m_flashingTaskId = id;
    Q_EMIT flashingTaskIdChanged();
}

void ChatDetailViewState::setComposerBusy(bool busy)
{
    if (m_isComposerBusy == busy)
        return;
    m_isComposerBusy = busy;
    Q_EMIT pillChanged();
}

void ChatDetailViewState::setIsScrollingDown(bool down)
{
    if (m_isScrollingDown == down)
        return;
    m_isScrollingDown = down;
    Q_EMIT pillChanged();
}

// Returns whether the key was used. A loaded recording is brought up and toggled between play and
// pause; otherwise the note's recording, if it has one, is given to the player; with neither the
// key stays unused.
bool ChatDetailViewState::handleSpaceKey()
{
    if (!m_vm)
        return false;
    MacNotePlayer &player = m_vm->player();
    if (player.hasSource()) {
        player.setPresented(true);
        if (player.isPlaying())
            player.pause();
        else
            player.play();
        return true;
    }
    if (const std::optional<MacNotePlayer::Source> source = recordingSource()) {
        player.setSource(*source);
        return true;
    }
    return false;
}

bool ChatDetailViewState::handleArrowKey(int step)
{
    if (!m_vm || !m_vm->player().isPresented())
        return false;
    MacNotePlayer &player = m_vm->player();
    // The sign of `step` gives the direction: at 40 seconds, -1 seeks to 25 and 1 seeks to 55.
    player.seek(player.elapsed() + arrowSeekSeconds * step);
    return true;
}

void ChatDetailViewState::playRecording()
{
    if (m_vm) {
        if (const std::optional<MacNotePlayer::Source> source = recordingSource())
            m_vm->player().setSource(*source);
    }
}

void ChatDetailViewState::setToast(std::optional<QString> text)
{
    m_toast = std::move(text);
    Q_EMIT toastChanged();
}

void ChatDetailViewState::showToast(const QString &text)
{
    setToast(text);
    // Each toast has its own timer; an older one leaves a newer text alone.
    QPointer<ChatDetailViewState> self(this);
    // With one text at 0 s and another at 1 s, the first timer fires at 1.8 s, finds the newer
    // text and leaves it; the second clears it at 2.8 s.
    auto timer = m_clock.singleShot(toastLifetime, [self, text] {
        if (self && self->m_toast == text)
            self->setToast(std::nullopt);
    });
    // A timer has to be held to run. Finished ones stay in the list until newer toasts push them
    // out, and a fifth drops the oldest.
    m_toastTimers.push_back(std::move(timer));
    while (m_toastTimers.size() > 4)
        m_toastTimers.pop_front();
}

QString ChatDetailViewState::copyVisibleTab()
{
    const std::optional<MacNoteTab::CopyAction> action = visibleTabCopyAction();
    return action ? (*action)() : QString();
}

QString ChatDetailViewState::actionSheet() const
{
    return m_vm && m_vm->sheets().activeActionSheet() ? toString(*m_vm->sheets().activeActionSheet()) : QString();
}

QObject *ChatDetailViewState::tuvoActionsObject() const
{
    return m_vm ? &m_vm->tuvoActions() : nullptr;
}

void ChatDetailViewState::openTaskDetail(const QString &taskId)
{
    setDetailTaskId(taskId);
}

void ChatDetailViewState::openTaskFromPopover(const QString &taskId)
{
    if (!m_vm)
        return;
    m_vm->tuvoActions().setIsPopoverOpen(false);
    setDetailTaskId(taskId);
}

void ChatDetailViewState::openHandoffFromPopover()
{
    if (!m_vm)
        return;
    m_vm->tuvoActions().setIsPopoverOpen(false);
    m_vm->setSelectedTab(MacNoteTab::artifact(ArtifactKind::handoff));
}

void ChatDetailViewState::closeActionsPopover()
{
    if (m_vm)
        m_vm->tuvoActions().setIsPopoverOpen(false);
}

void ChatDetailViewState::confirmDeleteRequest()
{
    if (m_vm)
        m_vm->sheets().setDeleteConfirmShowing(true);
}

void ChatDetailViewState::retry()
{
    if (m_vm)
        m_vm->retry();
}

void ChatDetailViewState::saveTitle()
{
    if (m_vm)
        fireAndForget(m_vm->autosave().saveManualEntry(), QStringLiteral("NotePageTitle"));
}

void ChatDetailViewState::finishMoreMenuAction(const QString &action)
{
    fireAndForget(finishMoreMenu(action), QStringLiteral("NotePageMoreMenu"));
}

// A deleted note leaves the list without a read; a regenerated one has its row read again, without
// the tasks. Any other word does nothing.
QCoro::Task<> ChatDetailViewState::finishMoreMenu(QString action)
{
    if (!m_vm || !m_chats)
        co_return;
    const QUuid id = m_vm->entry().id;
    if (action == QLatin1String("deleted"))
        m_chats->removeEntry(id);
    else if (action == QLatin1String("regenerated"))
        co_await detailViewReloadAfterSent(m_chats, nullptr, id);
}

void ChatDetailViewState::confirmExtra()
{
    if (!m_vm || !m_vm->extras().extraToConfirm())
        return;
    // Copied by value, because the next step empties the optional it comes from. Clearing first
    // also closes the question before the work starts.
    const ChatDetailExtraConfirmation pending = *m_vm->extras().extraToConfirm();
    m_vm->extras().setExtraToConfirm(std::nullopt);
    if (pending.action == ChatDetailExtraConfirmation::Action::remove)
        m_vm->extras().removeExtra(pending.kind);
    else
        m_vm->extras().generateExtra(pending.kind);
}

void ChatDetailViewState::openTranslateOther()
{
    if (m_vm)
        m_vm->sheets().setActiveActionSheet(ChatDetailActionSheet::translateOther);
}

void ChatDetailViewState::closeActionSheet()
{
    // Without an open sheet nothing is set.
    if (m_vm && m_vm->sheets().activeActionSheet())
        m_vm->sheets().setActiveActionSheet(std::nullopt);
}

QCoro::Task<> ChatDetailViewState::reloadAfterComposerSent()
{
    if (!m_vm)
        co_return;
    co_await detailViewReloadAfterSent(m_chats, &taskStore(), m_vm->entry().id);
}

void ChatDetailViewState::wireComposer()
{
    if (!m_vm)
        return;
    MacNoteComposer &composer = m_vm->composer();
    QPointer<ChatDetailViewState> self(this);
    QPointer<ChatsViewModel> chats = m_chats;
    TaskStore *store = &taskStore();
    // Fixed at wiring, like the store: an addition sent after the page has gone still reloads this
    // note. Wiring again replaces the callback.
    const QUuid id = m_vm->entry().id;
    // The composer outlives its bar: the list known when it sends, else the one known now.
    composer.onSent = [self, chats, store, id] {
        return detailViewReloadAfterSent(self && self->m_chats ? self->m_chats : chats, store, id);
    };
    // With Qt::UniqueConnection a second wiring yields an empty handle; the test then keeps the
    // first one, which the destructor needs to disconnect.
    if (QMetaObject::Connection busy =
            connect(&composer, &MacNoteComposer::busyChanged, this, &ChatDetailViewState::setComposerBusy, Qt::UniqueConnection))
        m_composerBusy = busy;
}

} // namespace quorvel
