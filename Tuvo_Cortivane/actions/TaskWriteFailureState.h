#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqml.h>

namespace quorvel {

struct TaskViewServices;

// The task store's last refused change, for the notice of a page whose rows change tasks (Actions, a
// project's tasks and matrix, the Dashboard's rows, the task sheet): the sentence says what failed and what
// the user can do, never the server's words.
class TaskWriteFailureState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sentence READ sentence NOTIFY changed)

public:
    explicit TaskWriteFailureState(QObject *parent = nullptr);
    TaskWriteFailureState(TaskViewServices &services, QObject *parent = nullptr);

    QString sentence() const;
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    TaskViewServices &m_services;
};

} // namespace quorvel
