/*
 * Holds the state behind the share sheet and offers it to QML through one changed signal that
 * every property shares. A presentation starts with begin, which clears the previous one and runs
 * load; the text overloads of share and remove then look up a row's person and start the matching
 * coroutine. Each coroutine notes the presentation number before it suspends and discards its
 * answer if begin or end has moved that number on. Service calls on a note pass through three
 * virtual hooks, so a subclass can redirect them without touching the busy, error or lateness
 * handling. The entry id must be set before begin, because load reads it straight away.
 */
#include "ShareWithCollaboratorSheetState.h"

#include "sharing/CollaborationService.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"

#include <QtCore/QVariantMap>

namespace quorvel {

namespace {

const QString peopleSheetTag = QStringLiteral("ShareWithCollaboratorSheet");

QVariantMap personRow(const QUuid &userId, const QString &name, const QString &initials, const QString &detail, bool busy)
{
    QVariantMap row;
    row.insert(QStringLiteral("userId"), lowerText(userId));
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("initials"), initials);
    row.insert(QStringLiteral("detail"), detail);
    row.insert(QStringLiteral("busy"), busy);
    return row;
}

} // namespace

ShareWithCollaboratorSheetState::ShareWithCollaboratorSheetState(QObject *parent)
    : ShareWithCollaboratorSheetState(nullptr, parent)
{
}

ShareWithCollaboratorSheetState::ShareWithCollaboratorSheetState(CollaborationService *service, QObject *parent)
    : QObject(parent)
    , m_service(service ? service : &CollaborationService::shared())
{
    // One signal covers both a new connection list and local edits, so QML reads people and
    // hasConnections again whenever the service's list changes.
    connect(m_service, &CollaborationService::collaboratorsChanged, this, &ShareWithCollaboratorSheetState::changed);
}

CollaborationService &ShareWithCollaboratorSheetState::service() const
{
    return *m_service;
}

QString ShareWithCollaboratorSheetState::entryIdText() const
{
    return m_entryId.isNull() ? QString() : lowerText(m_entryId);
}

void ShareWithCollaboratorSheetState::setEntryIdText(const QString &id)
{
    // Text that does not parse gives a null id, which entryIdText reports as empty text, so
    // writing an empty string clears the entry.
    setEntryId(QUuid::fromString(id));
}

void ShareWithCollaboratorSheetState::setEntryId(QUuid id)
{
    if (id == m_entryId)
        return;
    m_entryId = id;
    Q_EMIT changed();
}

void ShareWithCollaboratorSheetState::setPermission(SharePermission permission)
{
    // Staying silent on an equal value keeps a two-way QML binding from setting off another round
    // of updates.
    if (permission == m_permission)
        return;
    m_permission = permission;
    Q_EMIT changed();
}

int ShareWithCollaboratorSheetState::permissionIndex() const
{
    // The index is the position in allSharePermissions, the same list permissionLabels walks, so
    // index and label always match. A permission missing from that list would give -1.
    return static_cast<int>(allSharePermissions().indexOf(m_permission));
}

void ShareWithCollaboratorSheetState::setPermissionIndex(int index)
{
    const QList<SharePermission> all = allSharePermissions();
    // Out-of-range values are ignored rather than clamped: with three permissions, 0 to 2 are
    // accepted, while -1 or 3 keeps the current choice.
    if (index >= 0 && index < all.size())
        setPermission(all.at(index));
}

QStringList ShareWithCollaboratorSheetState::permissionLabels()
{
    QStringList labels;
    for (SharePermission permission : allSharePermissions())
        labels.append(displayName(permission));
    return labels;
}

bool ShareWithCollaboratorSheetState::hasConnections() const
{
    return !service().collaborators().isEmpty();
}

QList<Collaborator> ShareWithCollaboratorSheetState::availableCollaborators() const
{
    // Collected into a set first so that each connection needs one lookup. With connections A, B,
    // C and B already on the note, the result is A, C.
    QSet<QUuid> withAccess;
    for (const EntryCollaborator &person : m_currentCollabs)
        withAccess.insert(person.id);
    QList<Collaborator> available;
    for (const Collaborator &person : service().collaborators()) {
        if (!withAccess.contains(person.collaboratorId))
            available.append(person);
    }
    return available;
}

QVariantList ShareWithCollaboratorSheetState::peopleRows() const
{
    QVariantList rows;
    for (const Collaborator &person : availableCollaborators())
        rows.append(personRow(person.collaboratorId, person.displayName(), person.initials(),
                              person.email.value_or(QString()), m_busyIds.contains(person.collaboratorId)));
    return rows;
}

QVariantList ShareWithCollaboratorSheetState::sharedWithRows() const
{
    QVariantList rows;
    // Same row shape as peopleRows, but the detail is the person's permission instead of an email
    // address.
    for (const EntryCollaborator &person : m_currentCollabs)
        rows.append(personRow(person.id, person.displayName(), person.initials(), displayName(person.permissions),
                              m_busyIds.contains(person.id)));
    return rows;
}

void ShareWithCollaboratorSheetState::setBusy(const QUuid &userId, bool busy)
{
    if (busy)
        m_busyIds.insert(userId);
    else
        m_busyIds.remove(userId);
    // Emitted even when the set did not change, because share and remove rely on this call to
    // publish the error or the new people they have just stored.
    Q_EMIT changed();
}

QCoro::Task<QList<EntryCollaborator>> ShareWithCollaboratorSheetState::readCurrent(QUuid targetId)
{
    return service().getEntryCollaborators(targetId);
}

QCoro::Task<> ShareWithCollaboratorSheetState::shareWith(QUuid targetId, QUuid userId, SharePermission permission)
{
    return service().shareEntry(targetId, userId, permission);
}

QCoro::Task<> ShareWithCollaboratorSheetState::unshareFrom(QUuid targetId, QUuid userId)
{
    return service().unshareEntry(targetId, userId);
}

QCoro::Task<> ShareWithCollaboratorSheetState::load()
{
    // The object can be destroyed while a request is pending, so after every await self is tested
    // before a member is touched.
    QPointer<ShareWithCollaboratorSheetState> self(this);
    const int presentation = m_presentation;
    QPointer<CollaborationService> collab = m_service;
    m_isLoading = true;
    Q_EMIT changed();
    // Both requests are under way before either is awaited.
    QCoro::Task<> refreshing = collab->loadCollaborators();
    QCoro::Task<QList<EntryCollaborator>> reading = readCurrent(m_entryId);
    co_await std::move(refreshing);
    QList<EntryCollaborator> current = co_await std::move(reading);
    // A newer begin owns the loading flag and the list by now, so a late answer must leave both
    // alone.
    if (!self || self->m_presentation != presentation)
        co_return;
    m_currentCollabs = std::move(current);
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> ShareWithCollaboratorSheetState::share(Collaborator person)
{
    QPointer<ShareWithCollaboratorSheetState> self(this);
    const int presentation = m_presentation;
    QPointer<CollaborationService> collab = m_service;
    // Copied up front so that the share and the read after it address the same entry, even if the
    // sheet is pointed elsewhere in between.
    const QUuid entryId = m_entryId;
    const QUuid userId = person.collaboratorId;
    // Cleared before setBusy, whose signal then hides the old error and marks the row busy in one
    // update.
    m_error.reset();
    setBusy(userId, true);
    // The exception is kept instead of handled in the catch block, so a late failure meets the
    // same presentation check as a late success.
    std::exception_ptr failure;
    try {
        co_await shareWith(entryId, userId, m_permission);
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<QList<EntryCollaborator>> fresh;
    // The list is read again from the service rather than patched locally, and only after a
    // successful share. The service is tested too, since readCurrent dereferences it.
    if (!failure && self && collab)
        fresh = co_await self->readCurrent(entryId);
    if (!self || self->m_presentation != presentation)
        co_return;
    if (failure)
        m_error = failureDescription(failure);
    else if (fresh)
        m_currentCollabs = std::move(*fresh);
    // Comes last because its signal also announces the error or list stored just above.
    setBusy(userId, false);
}

QCoro::Task<> ShareWithCollaboratorSheetState::remove(EntryCollaborator person)
{
    QPointer<ShareWithCollaboratorSheetState> self(this);
    const int presentation = m_presentation;
    QPointer<CollaborationService> collab = m_service;
    const QUuid entryId = m_entryId;
    const QUuid userId = person.id;
    m_error.reset();
    setBusy(userId, true);
    std::exception_ptr failure;
    try {
        co_await unshareFrom(entryId, userId);
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<QList<EntryCollaborator>> fresh;
    // As in share, the people are read afresh only once the removal has succeeded; a failed
    // removal leaves the shown list as it was.
    if (!failure && self && collab)
        fresh = co_await self->readCurrent(entryId);
    if (!self || self->m_presentation != presentation)
        co_return;
    if (failure)
        m_error = failureDescription(failure);
    else if (fresh)
        m_currentCollabs = std::move(*fresh);
    setBusy(userId, false);
}

void ShareWithCollaboratorSheetState::begin()
{
    // Raised before load copies it, so requests of the previous presentation no longer match while
    // the new load does.
    ++m_presentation;
    m_currentCollabs.clear();
    m_permission = SharePermission::readOnly;
    m_busyIds.clear();
    m_error.reset();
    // No signal is needed for the resets above: load runs up to its first await at once and emits
    // changed on the way.
    fireAndForget(load(), peopleSheetTag);
}

void ShareWithCollaboratorSheetState::share(const QString &userId)
{
    const QUuid id = QUuid::fromString(userId);
    // The coroutine marks the id busy before it first suspends, so a second click on the same row
    // already stops here.
    if (m_busyIds.contains(id))
        return;
    for (const Collaborator &person : availableCollaborators()) {
        if (person.collaboratorId == id) {
            // The person is passed by value, so the coroutine keeps its own copy after this
            // temporary list is gone.
            fireAndForget(share(person), peopleSheetTag);
            return;
        }
    }
}

void ShareWithCollaboratorSheetState::remove(const QString &userId)
{
    const QUuid id = QUuid::fromString(userId);
    if (m_busyIds.contains(id))
        return;
    // Iterating as const avoids detaching the shared list. The coroutine takes a copy of the
    // person, since m_currentCollabs is replaced when it finishes.
    for (const EntryCollaborator &person : std::as_const(m_currentCollabs)) {
        if (person.id == id) {
            fireAndForget(remove(person), peopleSheetTag);
            return;
        }
    }
}

} // namespace quorvel
