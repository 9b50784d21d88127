/*
 * Feeds the tab row from the page model, the meeting model and the task store, and runs the copy
 * button. Changes in those sources arrive as tabsChanged, which first drops the cached copy action
 * and then makes the bindings read again. Values are otherwise worked out afresh on each read, so
 * nothing here needs to be kept in step by hand. Selecting a tab writes to the page model, and the
 * new selection comes back through the page's own signal.
 */
#include "MacNoteTabStripState.h"

#include "ChatDetailViewState.h"

#include "PageModelWatch.h"

#include "ChatDetailViewModel.h"
#include "MacMeetingModel.h"

#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "tasks/TaskStore.h"

#include <algorithm>

namespace quorvel {

namespace {

// The strip may be gone when the wait ends.
QCoro::Task<> endCopyConfirmation(QPointer<MacNoteTabStripState> strip, Clock *clock)
{
    // The strip is passed as a QPointer by value, so the coroutine keeps its own copy across the
    // wait and sees null if the strip is destroyed meanwhile.
    co_await clock->sleep(MacNoteTabStripState::copyConfirmation);
    if (strip)
        strip->setDidCopy(false);
}

} // namespace

MacNoteTabStripState::MacNoteTabStripState(QObject *parent)
    : QObject(parent)
{
    // Qt calls slots in the order they were connected. Connecting here, before any binding can,
    // clears the cache first; connected later, a binding could read the old copy action again.
    connect(this, &MacNoteTabStripState::tabsChanged, this, [this] { m_copyAction.reset(); });
}

MacNoteTabStripState::~MacNoteTabStripState() = default;

void MacNoteTabStripState::setTaskStore(TaskStore *store)
{
    // Without this the former store would go on triggering tabsChanged. The store is a plain
    // pointer and is not owned here.
    if (m_store)
        m_store->disconnect(this);
    m_store = store;
    if (m_store)
        connect(m_store, &TaskStore::tasksChanged, this, &MacNoteTabStripState::tabsChanged);
    Q_EMIT tabsChanged();
}

TaskStore &MacNoteTabStripState::store() const
{
    // Read inside a binding: taking the shared store announces nothing.
    if (!m_store) {
        auto *self = const_cast<MacNoteTabStripState *>(this);
        self->m_store = &TaskStore::shared();
        connect(self->m_store, &TaskStore::tasksChanged, self, &MacNoteTabStripState::tabsChanged);
    }
    return *m_store;
}

QObject *MacNoteTabStripState::pageObject() const
{
    return m_page.data();
}

void MacNoteTabStripState::setPageObject(QObject *page)
{
    // These page signals are passed on as tabsChanged. A page value used for the tabs or the
    // cached copy needs its signal in this list, or the row would keep showing the old value. When
    // the watch reports no change, nothing is announced.
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged, &ChatDetailViewModel::selectedTabChanged,
                                        &ChatDetailViewModel::extrasInFlightChanged,
                                        &ChatDetailViewModel::summaryLanguageChanged,
                                        &ChatDetailViewModel::artifactDraftsChanged},
                    &MacNoteTabStripState::tabsChanged))
        return;
    Q_EMIT pageChanged();
    Q_EMIT tabsChanged();
}

void MacNoteTabStripState::setMeeting(MacMeetingModel *meeting)
{
    if (!watchModel(m_meeting, meeting, this,
                    {&MacMeetingModel::proposalsChanged, &MacMeetingModel::metadataChanged},
                    &MacNoteTabStripState::tabsChanged))
        return;
    Q_EMIT pageChanged();
    Q_EMIT tabsChanged();
}

void MacNoteTabStripState::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged();
}

QList<MacNoteTab> MacNoteTabStripState::tabs() const
{
    if (!m_page)
        return {};
    return MacNoteTab::tabs(m_page->entry(), m_page->extrasInFlight());
}

QString MacNoteTabStripState::title(const MacNoteTab &tab) const
{
    return m_page ? MacNoteTab::title(tab, m_page->entry()) : QString();
}

QList<JournalTask> MacNoteTabStripState::noteTasks() const
{
    QList<JournalTask> tasks;
    if (!m_page)
        return tasks;
    const QUuid entryId = m_page->entry().id;
    for (const JournalTask &task : store().tasks()) {
        // A task without a note has no entryId and is skipped before the comparison.
        if (task.entryId && *task.entryId == entryId)
            tasks.append(task);
    }
    return tasks;
}

std::optional<int> MacNoteTabStripState::count(const MacNoteTab &tab) const
{
    if (!m_page || tab.tab != MacNoteTab::Case::tasks)
        return std::nullopt;
    int number = 0;
    if (m_page->entry().sourceType == EntrySourceType::meeting) {
        // Without a meeting model the count is 0, which ends up as no number.
        number = m_meeting ? m_meeting->pendingCount() : 0;
    } else {
        const QList<JournalTask> tasks = noteTasks();
        // Finished tasks are left out: three tasks with one done give 2.
        number = int(std::count_if(tasks.cbegin(), tasks.cend(), [](const JournalTask &task) { return !task.isCompleted; }));
    }
    if (number < 1)
        return std::nullopt;
    return number;
}

QString MacNoteTabStripState::shortcut(int index)
{
    // Positions count from 0 and keys from 1, so index 0 gives "Ctrl+1", index 8 gives "Ctrl+9",
    // and index 9 gives an empty string.
    if (index < 0 || index > 8)
        return {};
    return QStringLiteral("Ctrl+%1").arg(index + 1);
}

QVariantList MacNoteTabStripState::tabsList() const
{
    QVariantList list;
    const QList<MacNoteTab> all = tabs();
    const std::optional<MacNoteTab> selected = m_page ? std::optional(m_page->selectedTab()) : std::nullopt;
    for (qsizetype index = 0; index < all.size(); ++index) {
        const MacNoteTab &tab = all.at(index);
        // The list always carries a number, so a tab without a count is given 0 here. Selection is
        // compared by tab value, not by position, and so survives artifacts being added.
        list.append(QVariantMap{{QStringLiteral("title"), title(tab)},
                                {QStringLiteral("count"), count(tab).value_or(0)},
                                {QStringLiteral("selected"), selected && *selected == tab},
                                {QStringLiteral("shortcut"), shortcut(int(index))}});
    }
    return list;
}

int MacNoteTabStripState::selectedIndex() const
{
    // Also -1 when the page's selected tab is not among the current tabs, as when the note has
    // none.
    return m_page ? int(tabs().indexOf(m_page->selectedTab())) : -1;
}

bool MacNoteTabStripState::showsPlus() const
{
    return m_page && m_page->extras().isOwnedAndSettled();
}

void MacNoteTabStripState::select(int index)
{
    const QList<MacNoteTab> all = tabs();
    // The index comes from a row drawn earlier and the tabs are worked out anew, so one that no
    // longer fits is ignored.
    if (!m_page || index < 0 || index >= all.size())
        return;
    m_page->setSelectedTab(all.at(index));
}

std::optional<MacNoteTab::CopyAction> MacNoteTabStripState::copyAction() const
{
    if (!m_page)
        return std::nullopt;
    // The outer optional tells whether the answer was worked out, the inner one whether there is
    // anything to copy. "Nothing to copy" is therefore remembered too.
    if (!m_copyAction) {
        const std::optional<MeetingMetadata> metadata = m_meeting ? m_meeting->metadata() : std::nullopt;
        const QList<ActionItemProposal> proposals = m_meeting ? m_meeting->proposals() : QList<ActionItemProposal>{};
        m_copyAction = ChatDetailViewState::visibleTabCopyAction(*m_page, noteTasks(), metadata, proposals);
    }
    return *m_copyAction;
}

QString MacNoteTabStripState::copyTip() const
{
    return m_page ? QStringLiteral("Copy ") + title(m_page->selectedTab()) + QStringLiteral(" (Ctrl+Shift+C)") : QString();
}

void MacNoteTabStripState::copy()
{
    // Held as a local copy, so the function stays alive even if a change resets the cache while it
    // runs.
    const std::optional<MacNoteTab::CopyAction> action = copyAction();
    if (!action)
        return;
    const QString confirmation = (*action)();
    if (m_page)
        m_page->sheets().showPageToast(confirmation);
    // With copies at 0 s and 1 s, the first wait clears the checkmark at 1.6 s; the second ends at
    // 2.6 s, finds it already off and announces nothing.
    setDidCopy(true);
    // Each copy ends its own checkmark; nothing cancels an earlier one.
    fireAndForget(endCopyConfirmation(QPointer<MacNoteTabStripState>(this), m_clock ? m_clock : &Clock::system()), QStringLiteral("CopyCheckmark"));
}

void MacNoteTabStripState::setDidCopy(bool value)
{
    if (m_didCopy == value)
        return;
    m_didCopy = value;
    Q_EMIT didCopyChanged();
}

} // namespace quorvel
