/*
 * Builds the assignee menu: "Me" first, then the collaborators by name, then the invitation row.
 * The task, the signed-in user and any pending invite then decide the label, subject and
 * selection, and the first matching case returns.
 */
#include "sharing/TaskAssigneeMenuModel.h"

#include "support/UuidText.h"

#include <QtCore/QCollator>

#include <algorithm>

namespace quorvel {

namespace {

// Options and selectedId both build their ids here, so they can be matched as text.
QString userOptionId(const QUuid &userId)
{
    return QStringLiteral("user:") + lowerText(userId);
}

std::optional<SharedUserInfo> personById(const QList<Collaborator> &sorted, const QUuid &userId)
{
    for (const Collaborator &collaborator : sorted) {
        if (collaborator.collaboratorId == userId)
            return SharedUserInfo{userId, collaborator.initials(), collaborator.displayName(), collaborator.email,
                                  collaborator.avatarUrl};
    }
    return std::nullopt;
}

} // namespace

QString TaskAssigneeMenuModel::Option::id() const
{
    switch (kind) {
    case Kind::me:
        return QStringLiteral("me");
    case Kind::invite:
        return QStringLiteral("invite");
    case Kind::collaborator:
        break;
    }
    return userOptionId(person ? person->collaboratorId : QUuid());
}

QString TaskAssigneeMenuModel::Option::title() const
{
    switch (kind) {
    case Kind::me:
        return QStringLiteral("Me");
    case Kind::invite:
        return QStringLiteral("Invite someone…");
    case Kind::collaborator:
        break;
    }
    return person ? person->displayName() : QString();
}

bool operator==(const TaskAssigneeMenuModel::Option &a, const TaskAssigneeMenuModel::Option &b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind != TaskAssigneeMenuModel::Option::Kind::collaborator)
        return true;
    // A collaborator whose name changed still equals the earlier option, as only the connection's
    // id counts.
    return a.person.has_value() == b.person.has_value() && (!a.person || a.person->id == b.person->id);
}

TaskAssigneeMenuModel TaskAssigneeMenuModel::make(const JournalTask &task, const std::optional<SharedUserInfo> &me,
                                                  const std::optional<QUuid> &userId, QList<Collaborator> collaborators,
                                                  const std::optional<PendingTaskInvite> &invite)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The list is a by-value copy, so sorting leaves the caller's order alone. The stable sort
    // keeps people with equal names in the order they arrived.
    std::stable_sort(collaborators.begin(), collaborators.end(), [&](const Collaborator &a, const Collaborator &b) {
        return collator.compare(a.displayName(), b.displayName()) < 0;
    });

    TaskAssigneeMenuModel model;
    model.options.append(Option::me());
    for (const Collaborator &collaborator : collaborators)
        model.options.append(Option::of(collaborator));
    model.options.append(Option::invite());

    // Someone else's task assigned to the signed-in user: if A owns it and B is signed in and
    // assigned, B sees "From A" and cannot edit the assignment. This must come before the next
    // case, which skips tasks assigned to the user.
    if (userId && task.ownerUserId && *task.ownerUserId != *userId && task.assignedToUserId == userId) {
        // Details carried by the task win; the collaborator list is only the fallback, and when
        // both lack the person the label stays generic.
        model.subject = task.ownerInfo ? task.ownerInfo : personById(collaborators, *task.ownerUserId);
        model.label = model.subject ? QStringLiteral("From ") + model.subject->name : QStringLiteral("From a collaborator");
        model.selectedId = userOptionId(*userId);
        model.isEditable = false;
        return model;
    }
    // With nobody signed in, any assigned task lands here, since a set id differs from an empty
    // one.
    if (task.assignedToUserId && task.assignedToUserId != userId) {
        model.subject = task.assigneeInfo ? task.assigneeInfo : personById(collaborators, *task.assignedToUserId);
        model.label = model.subject ? model.subject->name : QStringLiteral("Assigned");
        model.selectedId = userOptionId(*task.assignedToUserId);
        return model;
    }
    // Reached only when the task is unassigned or assigned to the user, so another person's
    // assignment outranks a pending invite. No option is marked as selected.
    if (invite) {
        model.label = QStringLiteral("Invited · ") + invite->email;
        return model;
    }
    model.subject = me;
    model.label = QStringLiteral("Me");
    model.selectedId = QStringLiteral("me");
    return model;
}

} // namespace quorvel
