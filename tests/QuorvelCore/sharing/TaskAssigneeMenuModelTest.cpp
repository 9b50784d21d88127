/*
 * Checks the menu model built for choosing who a task is assigned to: its options, the label on
 * the chip, the selected option, whether it can be edited and whose identity it shows. Every test
 * calls TaskAssigneeMenuModel::make with a task, the user's own info and id, the collaborators and
 * an optional pending invite, then reads the fields of the result. The options depend on the
 * people, while the other fields follow from the task's owner, its assignee and the invite.
 */
#include "sharing/TaskAssigneeMenuModel.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvel::test {
namespace {

// Ids are given in upper case, while the option ids expected below are in lower case, so the model
// has to normalise them.
const QUuid me = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB");
const QUuid boss = QUuid::fromString(u"BB000000-0000-4000-8000-0000000000B0");
const QUuid stranger = QUuid::fromString(u"CC000000-0000-4000-8000-0000000000C0");

// Needs n to be a single digit: it completes the last group of the id to twelve characters. With
// 10 the text would have one character too many and QUuid would give a null id.
Collaborator person(int n, const QString &name, const QUuid &userId)
{
    Collaborator c;
    c.id = QUuid::fromString(u"99999999-0000-4000-8000-00000000000%1"_s.arg(n));
    c.collaboratorId = userId;
    c.fullName = name;
    c.email = name.toLower() + u"@example.com"_s;
    return c;
}

const SharedUserInfo myInfo{me, u"AL"_s, u"Ada Lovelace"_s, u"ada@example.com"_s, std::nullopt};
// Has a null task id, so make is expected to show the invite it is handed without matching it to
// the task.
const PendingTaskInvite invite{QUuid::fromString(u"AAAAAAAA-0000-4000-8000-000000000001"), QUuid(), u"cy@example.com"_s, {}};

QStringList titles(const TaskAssigneeMenuModel &model)
{
    QStringList out;
    for (const auto &option : model.options)
        out << option.title();
    return out;
}

TEST(TaskAssigneeMenuModel, listsMeThenCollaboratorsByNameIgnoringCaseThenInvite)
{
    const QUuid b1 = QUuid::fromString(u"00000000-0000-4000-8000-0000000000B1");
    // "Alpha" and "alpha" compare equal when case is ignored, and they are expected in the order
    // given here. "beta" comes first in the input but last among the people, which shows that
    // sorting takes place.
    const QList<Collaborator> people{person(1, u"beta"_s, b1), person(2, u"Alpha"_s, boss), person(3, u"alpha"_s, stranger)};
    const auto model = TaskAssigneeMenuModel::make(JournalTask{}, myInfo, me, people, std::nullopt);
    EXPECT_EQ(titles(model), (QStringList{u"Me"_s, u"Alpha"_s, u"alpha"_s, u"beta"_s, u"Invite someone…"_s}));
    // Index 3 is "beta", after "Me" and the two alphas. Its id is the user's id behind a "user:"
    // prefix, not the id of the collaborator record.
    EXPECT_EQ(model.options.at(3).id(), u"user:00000000-0000-4000-8000-0000000000b1");
    EXPECT_EQ(titles(TaskAssigneeMenuModel::make(JournalTask{}, myInfo, me, {}, std::nullopt)),
              (QStringList{u"Me"_s, u"Invite someone…"_s}));
}

// The four faces of the chip: the user, another person, a pending invite, a task handed over.
TEST(TaskAssigneeMenuModel, choosesTheCaseByOwnerAssigneeAndInvite)
{
    const QList<Collaborator> people{person(1, u"Boss Person"_s, boss)};
    struct Case
    {
        const char *name;
        std::optional<QUuid> owner;
        std::optional<QUuid> assignee;
        std::optional<QUuid> userId;
        bool withInvite;
        QString label;
        std::optional<QString> selectedId;
        bool editable;
        std::optional<QString> subjectName;
    };
    // An invite shows only while nobody else is assigned: with assignee me it sets the label and
    // clears the selection, with boss it is ignored. Editing is refused only when the signed-in
    // user is the assignee and someone else is the owner. Without a user id the same owner and
    // assignee stay editable and read "Assigned". A stranger is not among the people, so the label
    // is generic and there is no subject.
    const QList<Case> cases{
        {"unassigned", me, std::nullopt, me, false, u"Me"_s, u"me"_s, true, u"Ada Lovelace"_s},
        {"self-assigned with invite", me, me, me, true, u"Invited · cy@example.com"_s, std::nullopt, true, std::nullopt},
        {"to a collaborator, invite ignored", me, boss, me, true, u"Boss Person"_s,
         u"user:bb000000-0000-4000-8000-0000000000b0"_s, true, u"Boss Person"_s},
        {"to a stranger", me, stranger, me, false, u"Assigned"_s, u"user:cc000000-0000-4000-8000-0000000000c0"_s, true,
         std::nullopt},
        {"handed over by a collaborator", boss, me, me, false, u"From Boss Person"_s,
         u"user:2b5a1c9e-0000-4000-8000-0000000000ab"_s, false, u"Boss Person"_s},
        {"handed over by a stranger", stranger, me, me, false, u"From a collaborator"_s,
         u"user:2b5a1c9e-0000-4000-8000-0000000000ab"_s, false, std::nullopt},
        {"signed out sees an assignee as someone else", boss, me, std::nullopt, false, u"Assigned"_s,
         u"user:2b5a1c9e-0000-4000-8000-0000000000ab"_s, true, std::nullopt},
        {"owned by another, given to a third", boss, stranger, me, false, u"Assigned"_s,
         u"user:cc000000-0000-4000-8000-0000000000c0"_s, true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JournalTask task;
        task.ownerUserId = c.owner;
        task.assignedToUserId = c.assignee;
        const auto model = TaskAssigneeMenuModel::make(task, myInfo, c.userId, people,
                                                       c.withInvite ? std::optional(invite) : std::nullopt);
        EXPECT_EQ(model.label, c.label);
        EXPECT_EQ(model.selectedId, c.selectedId);
        EXPECT_EQ(model.isEditable, c.editable);
        // Reduces the optional subject to an optional name, so that no subject and a wrong name
        // both fail the comparison without dereferencing an empty value.
        EXPECT_EQ(model.subject ? std::optional(model.subject->name) : std::nullopt, c.subjectName);
        // Three options in every case: the user, the one collaborator and the invite entry.
        EXPECT_EQ(model.options.size(), 3) << "the options never change with the case";
    }
}

TEST(TaskAssigneeMenuModel, theTasksOwnIdentityWinsOverTheCollaborator)
{
    JournalTask task;
    task.assignedToUserId = boss;
    // The task stores a different name and initials from the collaborator entry for the same user
    // id, so the label reveals which source was used.
    task.assigneeInfo = SharedUserInfo{boss, u"BX"_s, u"Boss as stored"_s, std::nullopt, std::nullopt};
    const auto model = TaskAssigneeMenuModel::make(task, myInfo, me, {person(1, u"Boss Person"_s, boss)}, std::nullopt);
    EXPECT_EQ(model.label, u"Boss as stored");
    EXPECT_EQ(model.subject->initials, u"BX");
}

} // namespace
} // namespace quorvel::test
