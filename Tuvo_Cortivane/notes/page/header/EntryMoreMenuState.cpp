/*
 * Feeds the more-menu of a note page and carries out what is picked in it. The rows, help text and
 * confirm flag are worked out from the page on each read, and the watched page signals are merged
 * into one rowsChanged that has QML read them again. A pick comes back as a name, is checked
 * against the rows as they stand then, and changes the page, emits a signal or starts a detached
 * task. Deletion takes two steps: choosing it only raises the confirm flag, and confirmDelete
 * starts the task.
 */
#include "EntryMoreMenuState.h"

#include "ChatDetailViewModel.h"

#include "notes/TranslationKey.h"
#include "support/FireAndForget.h"

namespace quorvel {

using EntryMoreMenuItems::Item;

EntryMoreMenuState::EntryMoreMenuState(QObject *parent)
    : QObject(parent)
{
}

QObject *EntryMoreMenuState::pageObject() const
{
    return m_page;
}

void EntryMoreMenuState::setPageObject(QObject *page)
{
    // The cast gives null for null and for an object of another type, so either one clears the
    // page.
    auto *model = qobject_cast<ChatDetailViewModel *>(page);
    if (model == m_page)
        return;
    m_page = model;
    watch();
    Q_EMIT pageChanged();
    Q_EMIT rowsChanged();
}

void EntryMoreMenuState::watch()
{
    // A former page may still be alive, so its connections are cut first; otherwise its changes
    // would go on refreshing this menu.
    for (const QMetaObject::Connection &connection : std::as_const(m_watches))
        disconnect(connection);
    m_watches.clear();
    if (!m_page)
        return;
    const auto changed = [this] { Q_EMIT rowsChanged(); };
    ChatDetailViewModel *page = m_page;
    // The delete confirmation belongs to this list because its property also notifies through
    // rowsChanged.
    m_watches << connect(page, &ChatDetailViewModel::entryChanged, this, changed)
              << connect(page, &ChatDetailViewModel::selectedTabChanged, this, changed)
              << connect(page, &ChatDetailViewModel::summaryLanguageChanged, this, changed)
              << connect(page, &ChatDetailViewModel::isRetryingChanged, this, changed)
              << connect(page, &ChatDetailViewModel::extrasInFlightChanged, this, changed)
              << connect(page, &ChatDetailViewModel::deleteConfirmShowingChanged, this, changed);
}

QList<EntryMoreMenuItems::Row> EntryMoreMenuState::rows() const
{
    if (!m_page)
        return {};
    return EntryMoreMenuItems::rows(EntryMoreMenuItems::PageState::of(*m_page));
}

QString EntryMoreMenuState::helpText() const
{
    if (!m_page)
        return {};
    return EntryMoreMenuItems::helpText(EntryMoreMenuItems::PageState::of(*m_page));
}

bool EntryMoreMenuState::deleteConfirmShowing() const
{
    return m_page && m_page->sheets().deleteConfirmShowing();
}

// Without services of its own this dereferences the page, so a caller must have checked m_page
// first.
EntryMoreMenuTasks::Services EntryMoreMenuState::services() const
{
    return m_services ? *m_services : EntryMoreMenuTasks::Services::shared(*m_page);
}

EntryMoreMenuTasks::OnComplete EntryMoreMenuState::onComplete()
{
    if (m_onComplete)
        return m_onComplete;
    // The signal goes through a guard: the menu may be gone when the task ends.
    QPointer<EntryMoreMenuState> self(this);
    return [self](EntryMoreMenuAction action) -> QCoro::Task<> {
        if (self)
            Q_EMIT self->completed(action == EntryMoreMenuAction::deleted ? QStringLiteral("deleted")
                                                                          : QStringLiteral("regenerated"));
        co_return;
    };
}

void EntryMoreMenuState::choose(const QString &name)
{
    const std::optional<Item> item = EntryMoreMenuItems::parseItem(name);
    if (!m_page || !item)
        return;
    // An open menu can lag behind the page, so the name is matched against freshly computed rows.
    // A divider never matches, since its empty item differs from a parsed one.
    bool offered = false;
    for (const EntryMoreMenuItems::Row &row : rows())
        offered = offered || (row.item == item && row.enabled);
    if (!offered)
        return;
    // The page must be owned by a shared_ptr for this call. The copy keeps it alive through the
    // switch, and the tasks that receive it hold it for longer.
    const std::shared_ptr<ChatDetailViewModel> page = m_page->shared_from_this();
    const QString tag = QStringLiteral("EntryMoreMenu");
    const MacNoteTab tab = page->selectedTab();
    switch (*item) {
    case Item::retry:
        fireAndForget(page->retryProcessing(), tag);
        break;
    case Item::regenerateExtra:
        page->extras().requestRegenerate(tab.kind);
        break;
    case Item::removeExtra:
        page->extras().setExtraToConfirm(ChatDetailExtraConfirmation::remove(tab.kind));
        break;
    case Item::translateAgain:
        page->translation().translateSummary(TranslationKey::displayName(page->translation().summaryLanguage().value_or(QString())), true);
        break;
    case Item::editSummary:
        // The summary language goes back to none before the sheet opens, so editing does not begin
        // with a translation selected.
        page->translation().setSummaryLanguage(std::nullopt);
        page->sheets().setActiveActionSheet(ChatDetailActionSheet::editSummary);
        break;
    case Item::linkNote:
        Q_EMIT linkNoteRequested();
        break;
    case Item::regenerateSummary:
        fireAndForget(EntryMoreMenuTasks::regenerateSummary(page, services(), onComplete()), tag);
        break;
    case Item::regenerateTranscription:
        fireAndForget(EntryMoreMenuTasks::regenerateTranscription(page, services(), onComplete()), tag);
        break;
    case Item::deleteNote:
        page->sheets().setDeleteConfirmShowing(true);
        break;
    case Item::removeFromList:
        fireAndForget(EntryMoreMenuTasks::removeFromList(page, services(), onComplete()), tag);
        break;
    }
}

void EntryMoreMenuState::confirmDelete()
{
    if (!m_page)
        return;
    // The confirmation is lowered before the task starts, and the task then raises its own
    // deleting flag on the same sheets.
    m_page->sheets().setDeleteConfirmShowing(false);
    fireAndForget(EntryMoreMenuTasks::deleteNote(m_page->shared_from_this(), services(), onComplete()),
                  QStringLiteral("EntryMoreMenu"));
}

void EntryMoreMenuState::cancelDelete()
{
    if (m_page)
        m_page->sheets().setDeleteConfirmShowing(false);
}

} // namespace quorvel
