#pragma once

#include "InviteToTaskSheetState.h"
#include "notes/JournalTask.h"
#include "sharing/TaskAssigneeMenuModel.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

struct TaskViewServices;


// Who a task is assigned to and the menu that changes it. The menu model is rebuilt from the store's
// copy of the task, the collaborators, the pending invite and the user on every read; a choice assigns
// through the store and withdraws a pending e-mail invite once the assignment stands.
class TaskAssigneeChipState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString taskId READ taskIdText WRITE setTaskIdText NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool hasSubject READ hasSubject NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(bool isEditable READ isEditable NOTIFY changed)
    // The face is quiet (secondary colour) only for the user's own editable task.
    Q_PROPERTY(bool isMine READ isMine NOTIFY changed)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY changed)
    // [{id, title, checked}] in menu order.
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(bool showInvite READ showInvite WRITE setShowInvite NOTIFY showInviteChanged)
    Q_PROPERTY(QString assignError READ assignError NOTIFY assignErrorChanged)
    Q_PROPERTY(QString taskTitle READ taskTitle NOTIFY changed)

public:
    explicit TaskAssigneeChipState(QObject *parent = nullptr);
    TaskAssigneeChipState(TaskViewServices &services, QObject *parent = nullptr);

    QString taskIdText() const;
    void setTaskIdText(const QString &id);
    // A task the store may not hold (the chip falls back to it).
    void setTask(JournalTask task);

    TaskAssigneeMenuModel model() const;
    QString label() const { return model().label; }
    bool hasSubject() const { return model().subject.has_value(); }
    QString initials() const;
    bool isEditable() const { return model().isEditable; }
    bool isMine() const;
    QString toolTip() const;
    QVariantList options() const;
    bool showInvite() const { return m_showInvite; }
    void setShowInvite(bool show);
    QString assignError() const { return m_assignError.value_or(QString()); }
    QString taskTitle() const;

    // Asks for the collaborators once per account; each chip asks when it appears.
    Q_INVOKABLE void appeared();
    // "me", "user:<id>" or "invite".
    Q_INVOKABLE void choose(const QString &optionId);
    Q_INVOKABLE void clearAssignError();
    // Gives the invite sheet the task's title and its sending: an e-mail invite tied to the task.
    Q_INVOKABLE void attachInviteSheet(quorvel::InviteToTaskSheetState *sheet);

    QCoro::Task<> assign(std::optional<Collaborator> person);
    // None when sent, else the sentence for the sheet.
    QCoro::Task<std::optional<QString>> invite(QString email);

Q_SIGNALS:
    void changed();
    void showInviteChanged();
    void assignErrorChanged();

private:
    JournalTask currentTask() const;
    static QCoro::Task<std::optional<QString>> inviteFor(QPointer<TaskAssigneeChipState> self, QString email);

    TaskViewServices &m_services;
    JournalTask m_task;
    bool m_showInvite = false;
    std::optional<QString> m_assignError;
};

} // namespace quorvel
