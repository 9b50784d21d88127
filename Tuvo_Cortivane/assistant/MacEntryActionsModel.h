#pragma once

#include "assistant/TuvoAction.h"
#include "assistant/TuvoStripController.h"
#include "notes/JournalTask.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class MacTuvoActionsBackend;
class NotificationCenter;
class TaskStore;

// One note's assistant strip on its page: the strip controller over the app's actions backend, the
// note's actions as last loaded, the verbs with their busy rule and outcomes, and the popover that
// closes when the strip empties. Lives on the user-interface thread, as long as its note page.
// An action answered elsewhere reloads the task store once, forced.
class MacEntryActionsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString errorText READ errorTextValue NOTIFY errorTextChanged)
    Q_PROPERTY(bool isPopoverOpen READ isPopoverOpen WRITE setIsPopoverOpen NOTIFY isPopoverOpenChanged)
    Q_PROPERTY(bool isOwner READ isOwner WRITE setIsOwner NOTIFY isOwnerChanged)
    Q_PROPERTY(quorvel::TuvoStripController *controller READ controllerObject CONSTANT)

public:
    // Nothing given: the app's shared instances.
    struct Collaborators
    {
        MacTuvoActionsBackend *backend = nullptr;
        TaskStore *taskStore = nullptr;
        NotificationCenter *notificationCenter = nullptr;
        Clock *clock = nullptr;
        // The strip's days and times; empty: the device's zone at each load.
        QString zoneId;
    };
    // How long a burst of change notifications is gathered before one reload.
    static constexpr Clock::Duration reloadDelay{300};

    // Over the app's shared instances.
    explicit MacEntryActionsModel(QUuid entryId, QObject *parent = nullptr);
    MacEntryActionsModel(QUuid entryId, Collaborators collaborators, QObject *parent = nullptr);
    ~MacEntryActionsModel() override;

    const QList<TuvoAction> &actions() const { return m_actions; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    QString errorTextValue() const { return m_errorText.value_or(QString()); }
    void setErrorText(std::optional<QString> text);
    bool isPopoverOpen() const { return m_isPopoverOpen; }
    void setIsPopoverOpen(bool open);
    bool isOwner() const { return m_isOwner; }
    void setIsOwner(bool owner);

    const QUuid &entryId() const { return m_entryId; }
    TuvoStripController &controller() { return *m_controller; }
    TuvoStripController *controllerObject() const { return m_controller; }
    MacTuvoActionsBackend &backend() const { return m_backend; }
    TaskStore &taskStore() const { return m_taskStore; }

    // One request per action: a tap on a busy action is ignored (errorText stays).
    Q_INVOKABLE void approve(const QUuid &actionId);
    Q_INVOKABLE void skip(const QUuid &actionId);
    Q_INVOKABLE void dismiss(const QUuid &actionId);
    Q_INVOKABLE void undo(const QUuid &actionId);
    // The popover's "Approve all": nothing while one runs; otherwise clears errorText and performs it.
    Q_INVOKABLE void requestApproveAll();

    QCoro::Task<TuvoStripOutcome> approveAll();
    // Awaits the request, then applies its outcome.
    QCoro::Task<> perform(std::function<QCoro::Task<TuvoStripOutcome>()> request);
    // Loads the strip for the note's owner only.
    QCoro::Task<> reloadIfOwner();

    // The task an action concerns, when the action is loaded and the store holds its task.
    std::optional<JournalTask> actionTask(const QUuid &actionId) const;
    // The quote of a waiting proposal; nothing for an empty one.
    std::optional<QString> waitingQuote(const QUuid &actionId) const;

Q_SIGNALS:
    void actionsChanged();
    void errorTextChanged();
    void isPopoverOpenChanged();
    void isOwnerChanged();
    // Any change of the controller, re-announced.
    void stripChanged();

private:
    void run(const QUuid &actionId, TuvoStripController::Verb verb);
    void setActions(QList<TuvoAction> actions);

    QUuid m_entryId;
    MacTuvoActionsBackend &m_backend;
    TaskStore &m_taskStore;
    TuvoStripController *m_controller = nullptr;
    QList<TuvoAction> m_actions;
    std::optional<QString> m_errorText;
    bool m_isPopoverOpen = false;
    bool m_isOwner = false;
    std::optional<bool> m_wasEmpty;
};

} // namespace quorvel
