/*
 * Presents the user's connections, incoming requests and sent requests as rows, and runs the
 * actions on them. The lists stay in the collaboration service and are read afresh on each call;
 * the page itself keeps only the busy row ids and the two message texts. Accept, decline, cancel
 * and remove all pass through start, which refuses a row already at work, and runAction, which
 * performs the change, reloads the affected lists and then reports. The embedded search section
 * reports through the same messages.
 */
#include "PeopleSettingsPageState.h"

#include "gateway/LoadFailure.h"

#include "people/SharedUserInfo.h"
#include "PeopleRowValues.h"
#include "PeopleSearchSectionState.h"
#include "sharing/CollaborationService.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

using namespace Qt::StringLiterals;

namespace quorvel {

PeopleSettingsPageState::PeopleSettingsPageState(QObject *parent)
    : PeopleSettingsPageState(CollaborationService::shared(), Clock::system(), parent)
{
}

// The search section is a child of the page, so Qt's ownership deletes it along with the page.
PeopleSettingsPageState::PeopleSettingsPageState(CollaborationService &collaboration, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_collaboration(&collaboration)
    , m_search(new PeopleSearchSectionState(collaboration, clock, this))
{
    for (auto changed : {&CollaborationService::collaboratorsChanged, &CollaborationService::pendingInvitationsChanged,
                         &CollaborationService::sentInvitationsChanged})
        connect(&collaboration, changed, this, &PeopleSettingsPageState::listsChanged);
    // loadError is computed from the service's failure, so a change there is announced like a
    // change of the lists.
    connect(&collaboration, &CollaborationService::listFailuresChanged, this, &PeopleSettingsPageState::listsChanged);
    connect(m_search, &PeopleSearchSectionState::messagesCleared, this, &PeopleSettingsPageState::clearMessages);
    connect(m_search, &PeopleSearchSectionState::succeeded, this, &PeopleSettingsPageState::setStatus);
    connect(m_search, &PeopleSearchSectionState::failed, this, &PeopleSettingsPageState::setErrorText);
}

PeopleSettingsPageState::~PeopleSettingsPageState() = default;

QVariantList PeopleSettingsPageState::requests() const
{
    QVariantList rows;
    if (!m_collaboration)
        return rows;
    for (const CollaboratorInvitation &request : m_collaboration->pendingInvitations()) {
        QVariantMap row = peopleRowValues(request.id, request.displayName(), request.email, request.initials());
        // One busy set serves all three lists, keyed by the row's own id, which is the same id the
        // row's action is started with.
        row.insert(u"busy"_s, m_busyRowIds.contains(request.id));
        rows.append(row);
    }
    return rows;
}

QVariantList PeopleSettingsPageState::sent() const
{
    QVariantList rows;
    if (!m_collaboration)
        return rows;
    for (const SentInvitation &request : m_collaboration->sentInvitations()) {
        QVariantMap row = peopleRowValues(request.id, request.displayName(), request.email,
                                          SharedUserInfo::initialsFrom(request.displayName()));
        row.insert(u"busy"_s, m_busyRowIds.contains(request.id));
        rows.append(row);
    }
    return rows;
}

QVariantList PeopleSettingsPageState::people() const
{
    QVariantList rows;
    if (!m_collaboration)
        return rows;
    for (const Collaborator &person : m_collaboration->collaborators()) {
        QVariantMap row = peopleRowValues(person.id, person.displayName(), person.email, person.initials());
        row.insert(u"busy"_s, m_busyRowIds.contains(person.id));
        rows.append(row);
    }
    return rows;
}

QString PeopleSettingsPageState::loadError() const
{
    // A null failure covers both a service that is gone and a load without error; past the check
    // below, the service is therefore known to exist.
    const std::exception_ptr failure = m_collaboration ? m_collaboration->peopleLoadFailure() : nullptr;
    if (!failure)
        return {};
    // Decides the wording: with all three lists empty the load itself failed, while a single
    // remaining sent request is enough to call it a failed refresh.
    const bool nothingShown = m_collaboration->collaborators().isEmpty() && m_collaboration->pendingInvitations().isEmpty()
                              && m_collaboration->sentInvitations().isEmpty();
    return loadFailureSentence(nothingShown ? u"Couldn't load your people."_s : u"Couldn't refresh your people."_s, failure);
}

void PeopleSettingsPageState::appear()
{
    if (m_collaboration)
        fireAndForget(m_collaboration->loadAll(), u"PeopleSettingsPage.appear"_s);
}

void PeopleSettingsPageState::accept(const QString &invitationId)
{
    const QUuid id = QUuid::fromString(invitationId);
    if (!m_collaboration)
        return;
    // Looked up for the name in the status; an id that is no longer pending starts nothing.
    for (const CollaboratorInvitation &request : m_collaboration->pendingInvitations()) {
        if (request.id != id)
            continue;
        // The status is composed now, while the request is still in the list, because the action
        // may change that list. The loop is left straight afterwards for the same reason.
        start(id, [id](CollaborationService &c) { return c.acceptInvitation(id); },
              [](CollaborationService &c) { return c.loadAll(); },
              u"You're connected with "_s + request.displayName() + u"."_s);
        return;
    }
}

void PeopleSettingsPageState::decline(const QString &invitationId)
{
    const QUuid id = QUuid::fromString(invitationId);
    // Needs no lookup, as the empty status means success is shown by the reloaded list alone.
    start(id, [id](CollaborationService &c) { return c.declineInvitation(id); },
          [](CollaborationService &c) { return c.loadPendingInvitations(); }, QString());
}

void PeopleSettingsPageState::cancelRequest(const QString &invitationId)
{
    const QUuid id = QUuid::fromString(invitationId);
    start(id, [id](CollaborationService &c) { return c.cancelInvitation(id); },
          [](CollaborationService &c) { return c.loadSentInvitations(); }, QString());
}

void PeopleSettingsPageState::remove(const QString &connectionId)
{
    const QUuid id = QUuid::fromString(connectionId);
    if (!m_collaboration)
        return;
    for (const Collaborator &person : m_collaboration->collaborators()) {
        if (person.id != id)
            continue;
        // As in accept, the name is read before the removal, since afterwards the person may no
        // longer be listed.
        start(id, [id](CollaborationService &c) { return c.removeCollaborator(id); },
              [](CollaborationService &c) { return c.loadCollaborators(); },
              u"Removed "_s + person.displayName() + u"."_s);
        return;
    }
}

void PeopleSettingsPageState::start(const QUuid &rowId, std::function<QCoro::Task<>(CollaborationService &)> change,
                                    std::function<QCoro::Task<>(CollaborationService &)> reload, QString status)
{
    // A second press while the row's action runs would send it twice.
    if (!m_collaboration || rowId.isNull() || m_busyRowIds.contains(rowId))
        return;
    // A malformed id parses to a null QUuid and was stopped by the check above. The functions and
    // the status are moved into the coroutine's by-value parameters, so they live until it ends,
    // whatever becomes of the caller's copies.
    fireAndForget(runAction(this, rowId, std::move(change), std::move(reload), std::move(status)),
                  u"PeopleSettingsPage.action"_s);
}

QCoro::Task<> PeopleSettingsPageState::runAction(QPointer<PeopleSettingsPageState> self, QUuid rowId,
                                                 std::function<QCoro::Task<>(CollaborationService &)> change,
                                                 std::function<QCoro::Task<>(CollaborationService &)> reload,
                                                 QString status)
{
    // A local guarded pointer, because m_collaboration cannot be read once the page is gone.
    QPointer<CollaborationService> collaboration = m_collaboration;
    // QCoro tasks run at once up to their first suspension, so the row is marked before start
    // returns and a second press finds it busy.
    m_busyRowIds.insert(rowId);
    Q_EMIT listsChanged();
    clearMessages();
    std::optional<QString> failure;
    try {
        co_await change(*collaboration);
    } catch (const std::exception &error) {
        // The error is kept as text rather than shown here: the page may have been destroyed
        // during the await, and that is checked further down.
        failure = QString::fromUtf8(error.what());
    }
    // A failed change skips the reload. After a successful one the service's lists are refreshed
    // even if the page has closed, which is why the self check comes only afterwards.
    if (!failure && collaboration)
        co_await reload(*collaboration);
    if (!self)
        co_return;
    // Lifted after the reload, so the row's buttons stay blocked until the new list is in.
    m_busyRowIds.remove(rowId);
    Q_EMIT listsChanged();
    if (failure)
        setErrorText(*failure);
    else if (!status.isEmpty())
        setStatus(status);
}

void PeopleSettingsPageState::clearMessages()
{
    // Without a message there is nothing to announce, so starting an action on a page with no
    // messages emits no signal.
    if (!m_status && !m_errorText)
        return;
    m_status.reset();
    m_errorText.reset();
    Q_EMIT messagesChanged();
}

void PeopleSettingsPageState::setStatus(const QString &status)
{
    // Leaves the error text alone; that the two do not pile up within an action relies on
    // clearMessages having run at its start.
    m_status = status;
    Q_EMIT messagesChanged();
}

void PeopleSettingsPageState::setErrorText(const QString &errorText)
{
    m_errorText = errorText;
    Q_EMIT messagesChanged();
}

} // namespace quorvel
