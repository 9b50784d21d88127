/*
 * Presents one note as a list row and carries out the actions of its menu. The note arrives
 * through setEntry, or is looked up by id in the list and copied again whenever the list changes;
 * entryChanged then renews the stall timer and the bindings. Labels, symbols and menu items are
 * worked out from that copy at each read, together with the projects, folders and shares of the
 * shared stores. Actions run as static coroutines that hold the row weakly: they mark it as
 * working, call a service, reload through onChanged and report failures as a notice.
 */
#include "EntryListRowState.h"

#include "ChatsViewModel.h"
#include "NoteMarkdownExport.h"
#include "NoteSharePicker.h"

#include "AppProjects.h"

#include "boards/BoardService.h"
#include "editing/EntryEditService.h"
#include "editing/OwedEdits.h"
#include "folders/ThemeStore.h"
#include "MainWindowRequests.h"
#include "notes/EntryFailure.h"
#include "notes/NoteDisplay.h"
#include "notes/PlainPreviewText.h"
#include "notes/ProcessingStall.h"
#include "planning/ProjectsViewModel.h"
#include "sharing/CollaborationService.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString entryRowLogTag = u"EntryListRow"_s;

bool isRestricted(SharePermission permission)
{
    return permission == SharePermission::readOnly || permission == SharePermission::canComment;
}

// Lets runAction and runRetry await a reload without first testing whether there is one.
QCoro::Task<> entryRowNoReload()
{
    co_return;
}

} // namespace

// Each function looks up its service when called. The retry entry is a coroutine of its own so
// that its type is Task<> whatever retryFailedEntry yields.
EntryListRowState::Services EntryListRowState::Services::shared()
{
    return Services{
        [](QUuid entryId, std::optional<QUuid> projectId) {
            return EntryEditService::shared().assignProject(entryId, projectId);
        },
        [](QString entryId, std::optional<QString> themeId) {
            return BoardService::shared().moveEntryToTheme(std::move(entryId), std::move(themeId));
        },
        [](QUuid entryId) { return EntryEditService::shared().reprocess(entryId); },
        [](QUuid entryId) -> QCoro::Task<> { co_await EntryEditService::shared().retryFailedEntry(entryId); },
    };
}

EntryListRowState::EntryListRowState(QObject *parent)
    : EntryListRowState(Collaborators{appProjects(), ThemeStore::shared(), CollaborationService::shared(),
                                      Clock::system(), Services::shared()},
                        parent)
{
}

// The stores and the clock are used by reference and must outlive the row. Without owedEdits the
// shared one is used.
EntryListRowState::EntryListRowState(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_projects(collaborators.projects)
    , m_themes(collaborators.themes)
    , m_collaboration(collaborators.collaboration)
    , m_clock(collaborators.clock)
    , m_services(std::move(collaborators.services))
    , m_owed(collaborators.owedEdits ? *collaborators.owedEdits : OwedEdits::shared())
{
    follow();
}

EntryListRowState::~EntryListRowState() = default;

void EntryListRowState::follow()
{
    connect(&m_projects, &ProjectsViewModel::projectsChanged, this, &EntryListRowState::contentChanged);
    connect(&m_themes, &ThemeStore::themesChanged, this, &EntryListRowState::contentChanged);
    connect(&m_collaboration, &CollaborationService::sharedWithMeChanged, this, &EntryListRowState::contentChanged);
    // Connected before contentChanged, so the timer already belongs to the new note when the
    // bindings read the row again.
    connect(this, &EntryListRowState::entryChanged, this, &EntryListRowState::watchStall);
    connect(this, &EntryListRowState::entryChanged, this, &EntryListRowState::contentChanged);
    connect(this, &EntryListRowState::entryChanged, this, &EntryListRowState::unsavedNoticeChanged);
    connect(&m_owed, &OwedEdits::changed, this, &EntryListRowState::unsavedNoticeChanged);
}

QString EntryListRowState::unsavedNotice() const
{
    return m_entryId ? m_owed.unsavedNotice(*m_entryId) : QString();
}

// Shows a note handed over directly, without a list. If a list is set as well, its next change
// replaces this copy when it knows the same id.
void EntryListRowState::setEntry(const JournalEntry &entry)
{
    m_entryId = entry.id;
    m_entry = entry;
    Q_EMIT entryChanged();
}

ChatsViewModel *EntryListRowState::list() const
{
    return m_list;
}

void EntryListRowState::setList(ChatsViewModel *list)
{
    if (m_list == list)
        return;
    // Cuts only the links from the old list to this row; otherwise the row would go on reloading
    // on changes of a list it no longer shows.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    if (m_list) {
        connect(m_list, &ListedEntries::entriesChanged, this, &EntryListRowState::reloadFromList);
        connect(m_list, &ChatsViewModel::searchHitsChanged, this, &EntryListRowState::reloadFromList);
    }
    reloadFromList();
}

QString EntryListRowState::entryIdText() const
{
    return m_entryId ? upperText(*m_entryId) : QString();
}

void EntryListRowState::setEntryIdText(const QString &id)
{
    const std::optional<QUuid> parsed = parseUuidText(id);
    // Compares parsed ids, so the same id written in another letter case does not cause a reload.
    if (parsed == m_entryId)
        return;
    m_entryId = parsed;
    reloadFromList();
}

void EntryListRowState::reloadFromList()
{
    if (!m_list || !m_entryId) {
        Q_EMIT entryChanged();
        return;
    }
    // A note that left the list keeps showing its last copy until the delegate goes.
    if (std::optional<JournalEntry> entry = m_list->shownEntry(*m_entryId))
        m_entry = std::move(*entry);
    // Sent even when the list had no copy, because unsavedNotice depends on the id and not on the
    // copy.
    Q_EMIT entryChanged();
}

void EntryListRowState::setShowsProjectChip(bool shows)
{
    if (m_showsProjectChip == shows)
        return;
    m_showsProjectChip = shows;
    Q_EMIT showsProjectChipChanged();
}

void EntryListRowState::setWorking(bool working)
{
    if (m_isWorking == working)
        return;
    m_isWorking = working;
    Q_EMIT isWorkingChanged();
}

QString EntryListRowState::title() const
{
    return m_entry ? displayTitle(*m_entry) : QString();
}

bool EntryListRowState::isInProgress() const
{
    return m_entry && quorvel::isInProgress(m_entry->processingStatus);
}

bool EntryListRowState::isStalled() const
{
    // Depends on the current time, so the answer can change while the note stays the same;
    // watchStall makes sure the bindings hear of that.
    return m_entry && ProcessingStall::isStalled(*m_entry, m_clock.now());
}

QString EntryListRowState::stallText() const
{
    // isStalled is false without a note, which is what makes the dereference of m_entry valid
    // here.
    return isStalled() ? ProcessingStall::headline() + u' ' + ProcessingStall::remedy(*m_entry) : QString();
}

QString EntryListRowState::stillSymbol() const
{
    return ProcessingStall::symbolName();
}

// Passing time changes no data and so sends no signal; this timer sends contentChanged at the
// moment the note becomes stalled. If that moment is 12:10:00 and it is now 12:07:30, the timer is
// set for 150000 ms. A moment already past needs no timer, since the entryChanged that led here
// also renews the content.
void EntryListRowState::watchStall()
{
    m_stallTimer.reset();
    const std::optional<QDateTime> at = m_entry ? ProcessingStall::stalledAt(*m_entry) : std::nullopt;
    const QDateTime now = m_clock.now();
    if (!at || *at <= now)
        return;
    m_stallTimer = m_clock.singleShot(std::chrono::milliseconds(now.msecsTo(*at)), [this] { Q_EMIT contentChanged(); });
}

QString EntryListRowState::processingLabel() const
{
    if (!m_entry)
        return QString();
    // The step is the finer of the two, so the overall status is shown just when no step is known.
    if (m_entry->processingStep)
        return displayText(*m_entry->processingStep);
    return displayText(m_entry->processingStatus);
}

bool EntryListRowState::hasFailure() const
{
    return m_entry && EntryFailure::forEntry(*m_entry).has_value();
}

// The failure is derived from the note at each read and not stored, so it cannot lag behind the
// copy on show.
QString EntryListRowState::failureLabel() const
{
    const auto failure = m_entry ? EntryFailure::forEntry(*m_entry) : std::nullopt;
    return failure ? failure->label : QString();
}

QString EntryListRowState::failureHeadline() const
{
    const auto failure = m_entry ? EntryFailure::forEntry(*m_entry) : std::nullopt;
    return failure ? failure->headline : QString();
}

QString EntryListRowState::failureReason() const
{
    const auto failure = m_entry ? EntryFailure::forEntry(*m_entry) : std::nullopt;
    return failure ? failure->reason : QString();
}

QString EntryListRowState::iconSymbol() const
{
    if (!m_entry)
        return QString();
    // A failure's symbol takes the place of the source's symbol.
    if (const auto failure = EntryFailure::forEntry(*m_entry))
        return failure->symbolName;
    return symbolName(m_entry->sourceType);
}

QString EntryListRowState::preview() const
{
    if (!m_entry)
        return QString();
    // A summary that is present but empty counts as missing here, so the row shows the content
    // instead of a blank line.
    if (m_entry->aiSummary && !m_entry->aiSummary->isEmpty())
        return plainPreviewText(*m_entry->aiSummary);
    return contentPreview(*m_entry);
}

QString EntryListRowState::timestamp() const
{
    return m_entry ? timestampLabel(*m_entry, m_clock) : QString();
}

QString EntryListRowState::projectIdText() const
{
    return m_entry && m_entry->projectId ? upperText(*m_entry->projectId) : QString();
}

// Asked anew at each read; sharedWithMeChanged leads to contentChanged, so a share given or
// withdrawn shows without a new copy of the note.
std::optional<SharedEntry> EntryListRowState::share() const
{
    return m_entry ? m_collaboration.sharedEntry(m_entry->id) : std::nullopt;
}

bool EntryListRowState::isShared() const
{
    return share().has_value();
}

QString EntryListRowState::sharedSymbol() const
{
    const std::optional<SharedEntry> found = share();
    if (!found)
        return QString();
    return isRestricted(found->permissions) ? u"lock"_s : u"person.2"_s;
}

QString EntryListRowState::sharedText() const
{
    const std::optional<SharedEntry> found = share();
    return found ? u"Shared by "_s + found->ownerDisplayName() : QString();
}

QString EntryListRowState::sharedToolTip() const
{
    const std::optional<SharedEntry> found = share();
    if (!found)
        return QString();
    const QString sentence = found->ownerDisplayName() + u" shared this with you"_s;
    // The permission is added in brackets just for a read-only or comment-only share; other shares
    // get the plain sentence.
    if (!isRestricted(found->permissions))
        return sentence;
    return sentence + u" ("_s + displayName(found->permissions) + u")"_s;
}

QList<EntryListRowItems::Item> EntryListRowState::itemList() const
{
    if (!m_entry)
        return {};
    EntryListRowItems::Inputs inputs{*m_entry, m_projects.projects(), {}, share(), isStalled()};
    // Folders are looked up for a note with a project; otherwise the list stays empty and the
    // folder submenu is left out.
    if (m_entry->projectId)
        inputs.foldersOfProject = m_themes.themesForProject(m_entry->projectId);
    return EntryListRowItems::items(inputs);
}

QVariantList EntryListRowState::items() const
{
    return EntryListRowItems::toVariantList(itemList());
}

// Picks the reload that follows an action: the handler that was set, else a refresh of the list,
// else nothing. The refresh holds the list weakly and does not refer to the row, so it still works
// after the row is gone.
EntryListRowState::OnChanged EntryListRowState::onChanged() const
{
    if (m_onChanged)
        return m_onChanged;
    if (m_list) {
        QPointer<ChatsViewModel> list = m_list;
        return [list]() -> QCoro::Task<> {
            if (list)
                co_await list->refresh();
        };
    }
    return entryRowNoReload;
}

// Tells listeners of this row and also puts the sentence in the list's error line, which stays
// visible if the row goes away.
void EntryListRowState::reportNotice(const QString &sentence)
{
    Q_EMIT notice(sentence);
    if (m_list)
        m_list->setErrorMessage(sentence);
}

void EntryListRowState::run(const QString &action)
{
    if (!m_entry)
        return;
    // A copy, so the rest of this call works on one state of the note even if a signal sent from
    // here makes the row reload.
    const JournalEntry entry = *m_entry;
    // Text that names no action is mapped to moveToProject, whose case below does nothing, so
    // unknown text is ignored.
    switch (EntryListRowItems::parseAction(action).value_or(EntryListRowItems::Action::moveToProject)) {
    case EntryListRowItems::Action::copySummary:
        // The clipboard pointer is checked before use; without one the action does nothing.
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(EntryListRowItems::copiedSummary(entry));
        }
        return;
    case EntryListRowItems::Action::share:
        Q_EMIT shareRequested(noteMarkdownExport(entry), NoteSharePicker::markdownFileName(displayTitle(entry)));
        return;
    case EntryListRowItems::Action::retry:
        startRetry();
        return;
    case EntryListRowItems::Action::regenerateSummary: {
        // The function is copied out of m_services so that the lambda does not capture the row,
        // which may be gone before the task ends.
        auto reprocess = m_services.reprocess;
        startAction([reprocess, id = entry.id] { return reprocess(id); }, u"Couldn't regenerate the summary: "_s);
        return;
    }
    case EntryListRowItems::Action::deleteEntry:
        // A handler set by the owner comes before the list's own question. Nothing is deleted
        // here; both ways just pass the note on.
        if (m_onRequestDelete)
            m_onRequestDelete(entry);
        else if (m_list)
            m_list->deleteConfirmation()->askToDelete(entry);
        return;
    case EntryListRowItems::Action::moveToProject:
    case EntryListRowItems::Action::moveToFolder:
        // Submenus run through choose().
        return;
    }
}

void EntryListRowState::choose(const QString &action, const QString &target)
{
    if (!m_entry)
        return;
    const std::optional<QUuid> targetId = target.isEmpty() ? std::nullopt : parseUuidText(target);
    // Text that is not an id must not pass for the empty target: that means "None" or "Unsorted"
    // and would take the note out of its project or folder.
    if (!target.isEmpty() && !targetId)
        return;
    const QUuid entryId = m_entry->id;
    const std::optional<EntryListRowItems::Action> parsed = EntryListRowItems::parseAction(action);
    if (parsed == EntryListRowItems::Action::moveToProject) {
        auto assign = m_services.assignProject;
        startAction([assign, entryId, targetId] { return assign(entryId, targetId); },
                    u"Couldn't move the entry: "_s);
    } else if (parsed == EntryListRowItems::Action::moveToFolder) {
        auto move = m_services.moveEntryToTheme;
        // The folder service takes ids as text, unlike assignProject, so both ids are converted to
        // upper case and "Unsorted" stays nullopt.
        const std::optional<QString> folder = targetId ? std::optional<QString>(upperText(*targetId)) : std::nullopt;
        startAction([move, entryId, folder] { return move(upperText(entryId), folder); },
                    u"Couldn't move the entry: "_s);
    }
}

// The row does not navigate itself; it posts a request with the project's id as payload, and text
// that is no id posts nothing.
void EntryListRowState::openProject(const QString &projectId)
{
    const std::optional<QUuid> id = parseUuidText(projectId);
    if (!id)
        return;
    NotificationCenter::shared().post(MainWindowRequests::openProject, nullptr,
                                      MainWindowRequests::withPayload(QVariant::fromValue(*id)));
}

void EntryListRowState::startAction(std::function<QCoro::Task<>()> operation, QString failurePrefix)
{
    // onChanged is called now, while the row surely exists, and its result is handed to the task,
    // which must not ask the row for it later.
    fireAndForget(runAction(QPointer<EntryListRowState>(this), std::move(operation), onChanged(),
                            std::move(failurePrefix)),
                  entryRowLogTag);
}

void EntryListRowState::startRetry()
{
    auto retry = m_services.retry;
    // Needs a loaded note; run checks that before it comes here.
    const QUuid entryId = m_entry->id;
    fireAndForget(runRetry(QPointer<EntryListRowState>(this), [retry, entryId] { return retry(entryId); },
                           onChanged()),
                  entryRowLogTag);
}

// Parameters by value: the task outlives the menu's call and maybe the row.
QCoro::Task<> EntryListRowState::runAction(QPointer<EntryListRowState> self, std::function<QCoro::Task<>()> operation,
                                           OnChanged onChanged, QString failurePrefix)
{
    // The row may vanish at any co_await, so self is tested again before each use. The operation
    // and the reload are held as parameters because a lambda coroutine reads its captures from the
    // lambda object, which must live until that coroutine is done.
    if (self)
        self->setWorking(true);
    // The error comes back as a value, so a failing operation still reaches the lines that turn
    // the working state off.
    const CallFailure failure = co_await failureOf(operation());
    if (failure.error) {
        Logger(entryRowLogTag).warning(u"⚠️", u"action failed: "_s + describeError(failure.error));
        // The failure is logged even without a row. There is no reload on this path, unlike in
        // runRetry.
        if (self) {
            self->reportNotice(failurePrefix + failureDescription(failure.error));
            self->setWorking(false);
        }
        co_return;
    }
    // The working state lasts through the reload, so the row stays busy until the list has had the
    // chance to fetch the changed note.
    co_await onChanged();
    if (self)
        self->setWorking(false);
}

QCoro::Task<> EntryListRowState::runRetry(QPointer<EntryListRowState> self, std::function<QCoro::Task<>()> operation,
                                          OnChanged onChanged)
{
    if (self)
        self->setWorking(true);
    const CallFailure failure = co_await failureOf(operation());
    // No return here: a failed retry is reported and then goes on to the same reload as a
    // successful one.
    if (failure.error) {
        Logger(entryRowLogTag).warning(u"⚠️", u"retry failed: "_s + describeError(failure.error));
        if (self)
            self->reportNotice(u"Couldn't retry the entry: "_s + failureDescription(failure.error));
    }
    // Either way the row shows the note's state as the backend now has it.
    co_await onChanged();
    if (self)
        self->setWorking(false);
}

} // namespace quorvel
