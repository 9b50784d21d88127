#pragma once

#include "notes/JournalTask.h"
#include "people/Collaborator.h"
#include "people/SharedUserInfo.h"
#include "sharing/PendingTaskInvite.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

// What a task's assignee control offers and says, rebuilt from its inputs each time it is drawn.
struct TaskAssigneeMenuModel
{
    struct Option
    {
        enum class Kind { me, collaborator, invite };
        Kind kind = Kind::me;
        // Only for `collaborator`.
        std::optional<Collaborator> person;

        static Option me() { return {Kind::me, std::nullopt}; }
        static Option invite() { return {Kind::invite, std::nullopt}; }
        static Option of(Collaborator collaborator) { return {Kind::collaborator, std::move(collaborator)}; }

        // "me", "invite" or "user:<collaborator's user id in lower case>".
        QString id() const;
        QString title() const;
        // Collaborator options compare by the connection's id alone.
        friend bool operator==(const Option &a, const Option &b);
    };

    QList<Option> options;
    std::optional<QString> selectedId;
    QString label;
    std::optional<SharedUserInfo> subject;
    bool isEditable = true;

    static TaskAssigneeMenuModel make(const JournalTask &task, const std::optional<SharedUserInfo> &me,
                                      const std::optional<QUuid> &userId, QList<Collaborator> collaborators,
                                      const std::optional<PendingTaskInvite> &invite);

    friend bool operator==(const TaskAssigneeMenuModel &, const TaskAssigneeMenuModel &) = default;
};

} // namespace quorvel
