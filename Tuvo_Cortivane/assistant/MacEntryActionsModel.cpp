/*
 * Owns the strip controller of one entry and joins it to the actions backend, the task store and
 * the popover flag. A load runs through the source, which hands the raw actions to the model and
 * returns a strip state to the controller; the controller's signals then come out as stripChanged.
 * User commands go the other way: they clear the error, start a controller request and let perform
 * act on its outcome. Much of this spans suspended coroutines, so the model is held weakly
 * wherever it may be gone on resuming.
 */
#include "MacEntryActionsModel.h"

#include "MacTuvoActionsBackend.h"

#include "assistant/ActionStripModel.h"
#include "assistant/TuvoStripSource.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"
#include "support/NotificationCenter.h"
#include "tasks/TaskStore.h"

#include <QtCore/QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The strip source over the app's actions backend. Reaches back to its model only through onLoaded.
class MacTuvoStripSource final : public TuvoStripSource
{
public:
    // Backend and clock are kept by reference and have to outlive the source, including any load
    // still waiting.
    MacTuvoStripSource(MacTuvoActionsBackend &backend, Clock &clock, QString zoneId)
        : m_backend(backend)
        , m_clock(clock)
        , m_zoneId(std::move(zoneId))
    {
    }

    std::function<void(const QList<TuvoAction> &)> onLoaded;

    // The id and the tasks are taken by value because the coroutine reads them after a suspension,
    // when a caller's originals may be gone.
    QCoro::Task<TuvoStripState> load(QUuid entryId, QHash<QUuid, JournalTask> tasksById) override
    {
        const QList<TuvoAction> actions = co_await m_backend.fetchActions(entryId);
        // The actions are handed over before the state is returned. Whoever reacts to the new
        // state can then already find the matching actions, for example for the symbols of waiting
        // rows.
        if (onLoaded)
            onLoaded(actions);
        const ActionStripModel model =
            ActionStripModel::build(actions, tasksById, m_clock.now(), m_zoneId, QLocale());
        co_return TuvoStripState(model);
    }
    QCoro::Task<> approve(QUuid actionId) override { co_await m_backend.approve(actionId); }
    QCoro::Task<> approveAll(QUuid entryId) override { co_await m_backend.approveAll(entryId); }
    QCoro::Task<> skip(QUuid actionId) override { co_await m_backend.skip(actionId); }
    QCoro::Task<UndoOutcome> undo(QUuid actionId) override { co_return co_await m_backend.undo(actionId); }
    // Task reminders reach the desktop's notification service without a permission of their own.
    QCoro::Task<bool> notificationsAllowed() override { co_return true; }
    // There is nothing to turn on, since notificationsAllowed answers true in every case.
    QCoro::Task<> turnOnNotifications() override { co_return; }

private:
    MacTuvoActionsBackend &m_backend;
    Clock &m_clock;
    QString m_zoneId;
};

} // namespace

MacEntryActionsModel::MacEntryActionsModel(QUuid entryId, QObject *parent)
    : MacEntryActionsModel(entryId, Collaborators{}, parent)
{
}

MacEntryActionsModel::MacEntryActionsModel(QUuid entryId, Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_entryId(entryId)
    , m_backend(collaborators.backend ? *collaborators.backend : TuvoActionsServiceBackend::shared())
    , m_taskStore(collaborators.taskStore ? *collaborators.taskStore : TaskStore::shared())
{
    // A collaborator left null falls back to the app's shared one, so an empty set gives the
    // normal wiring.
    Clock &clock = collaborators.clock ? *collaborators.clock : Clock::system();
    NotificationCenter &center =
        collaborators.notificationCenter ? *collaborators.notificationCenter : NotificationCenter::shared();
    auto source = std::make_shared<MacTuvoStripSource>(m_backend, clock, collaborators.zoneId);
    // The controller is a child of this model and is deleted with it.
    m_controller = new TuvoStripController(m_entryId, source, center, clock, reloadDelay, this);

    // The lambda captures the store and not the model, so it does not depend on the model's
    // lifetime; the store itself must outlive it.
    TaskStore *store = &m_taskStore;
    m_controller->setTasksById([store] {
        QHash<QUuid, JournalTask> byId;
        for (const JournalTask &task : store->tasks()) {
            // The first of two tasks with one id wins.
            if (!byId.contains(task.id))
                byId.insert(task.id, task);
        }
        return byId;
    });
    // The source is shared and a load can finish late, so the callback checks that the model is
    // still there.
    QPointer<MacEntryActionsModel> self(this);
    source->onLoaded = [self](const QList<TuvoAction> &actions) {
        if (self)
            self->setActions(actions);
    };

    // Listeners need one signal for anything the strip shows; they read the details from the
    // controller.
    for (auto signal : {&TuvoStripController::stateChanged, &TuvoStripController::busyIdsChanged,
                        &TuvoStripController::isApprovingAllChanged, &TuvoStripController::isReviewingChanged,
                        &TuvoStripController::messageChanged, &TuvoStripController::notificationsOffChanged,
                        &TuvoStripController::changedSinceIdsChanged})
        connect(m_controller, signal, this, &MacEntryActionsModel::stripChanged);

    const auto watchEmpty = [this] {
        const bool empty = m_controller->state().isEmpty();
        // Just the step into empty closes the popover. States of filled, empty, empty close it
        // once, and a popover opened while the strip stays empty is left alone.
        const bool becameEmpty = empty && m_wasEmpty != true;
        m_wasEmpty = empty;
        if (becameEmpty)
            setIsPopoverOpen(false);
    };
    connect(m_controller, &TuvoStripController::stateChanged, this, watchEmpty);
    // The first call records the starting state, which no signal would announce; without it the
    // first change would have nothing to be compared with.
    watchEmpty();
}

MacEntryActionsModel::~MacEntryActionsModel() = default;

void MacEntryActionsModel::setErrorText(std::optional<QString> text)
{
    m_errorText = std::move(text);
    Q_EMIT errorTextChanged();
}

void MacEntryActionsModel::setIsPopoverOpen(bool open)
{
    // The signal is sent even when the value stays the same, so listeners that care about a real
    // change have to compare for themselves.
    m_isPopoverOpen = open;
    Q_EMIT isPopoverOpenChanged();
}

void MacEntryActionsModel::setIsOwner(bool owner)
{
    m_isOwner = owner;
    Q_EMIT isOwnerChanged();
}

void MacEntryActionsModel::setActions(QList<TuvoAction> actions)
{
    m_actions = std::move(actions);
    Q_EMIT actionsChanged();
}

void MacEntryActionsModel::approve(const QUuid &actionId)
{
    run(actionId, TuvoStripController::Verb::approve);
}

void MacEntryActionsModel::skip(const QUuid &actionId)
{
    run(actionId, TuvoStripController::Verb::skip);
}

void MacEntryActionsModel::dismiss(const QUuid &actionId)
{
    run(actionId, TuvoStripController::Verb::dismiss);
}

void MacEntryActionsModel::undo(const QUuid &actionId)
{
    run(actionId, TuvoStripController::Verb::undo);
}

void MacEntryActionsModel::run(const QUuid &actionId, TuvoStripController::Verb verb)
{
    // A second click on an action whose request is still running is dropped, before it can wipe
    // the error text.
    if (m_controller->busyIds().contains(actionId))
        return;
    setErrorText(std::nullopt);
    QPointer<TuvoStripController> controller(m_controller);
    // The id is copied because actionId refers to the caller's object, while the request keeps its
    // own captures.
    const QUuid id = actionId;
    fireAndForget(perform([controller, id, verb]() -> QCoro::Task<TuvoStripOutcome> {
                      switch (verb) {
                      case TuvoStripController::Verb::approve: return controller->approve(id);
                      case TuvoStripController::Verb::skip: return controller->skip(id);
                      case TuvoStripController::Verb::dismiss: return controller->dismiss(id);
                      case TuvoStripController::Verb::undo: return controller->undo(id);
                      }
                      // Reached by no listed verb; it gives the function a return value on every
                      // path.
                      return controller->approve(id);
                  }),
                  u"MacEntryActionsModel"_s);
}

void MacEntryActionsModel::requestApproveAll()
{
    // The same rule as for single actions, with the controller's flag in place of the busy set.
    if (m_controller->isApprovingAll())
        return;
    setErrorText(std::nullopt);
    QPointer<MacEntryActionsModel> self(this);
    fireAndForget(perform([self]() -> QCoro::Task<TuvoStripOutcome> { return self->approveAll(); }),
                  u"MacEntryActionsModel"_s);
}

QCoro::Task<TuvoStripOutcome> MacEntryActionsModel::approveAll()
{
    // Leaves the error text alone and returns the outcome, so a direct caller handles failure
    // itself.
    return m_controller->approveAll();
}

QCoro::Task<> MacEntryActionsModel::perform(std::function<QCoro::Task<TuvoStripOutcome>()> request)
{
    // The request may outlast the model. After the wait self is checked first, and members are
    // touched only if the model still exists.
    QPointer<MacEntryActionsModel> self(this);
    const TuvoStripOutcome outcome = co_await request();
    if (!self)
        co_return;
    // A finished action, or one whose task has changed since, needs nothing more here; the
    // controller's own signals update the strip.
    switch (outcome) {
    case TuvoStripOutcome::done:
    case TuvoStripOutcome::changedSince: break;
    case TuvoStripOutcome::answeredElsewhere: {
        // The task may have changed elsewhere too.
        TaskStore &store = m_taskStore;
        // The store is taken as a local reference beforehand and no member is used after this
        // wait, so the model may go away while the tasks load.
        co_await store.load(true);
        break;
    }
    // The controller's message becomes the error text, which stays until it is cleared or the next
    // request starts.
    case TuvoStripOutcome::failed: setErrorText(m_controller->message()); break;
    }
}

QCoro::Task<> MacEntryActionsModel::reloadIfOwner()
{
    // Ownership is checked once, at the start; losing it during the reload does not stop the
    // reload.
    if (!m_isOwner)
        co_return;
    co_await m_controller->reload();
}

std::optional<JournalTask> MacEntryActionsModel::actionTask(const QUuid &actionId) const
{
    for (const TuvoAction &action : m_actions) {
        if (action.id != actionId)
            continue;
        // The first action with the id decides. If it names no task, or the store does not know
        // the task, there is no result and later actions are not tried.
        const std::optional<QUuid> taskId = action.taskId();
        return taskId ? m_taskStore.taskWithId(*taskId) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> MacEntryActionsModel::waitingQuote(const QUuid &actionId) const
{
    const std::optional<TuvoStripState::Card> &card = m_controller->state().card;
    if (!card)
        return std::nullopt;
    for (const TuvoStripState::Item &item : card->items) {
        if (item.id != actionId)
            continue;
        // An empty quote counts as none, so a caller that gets a value has text to show.
        if (!item.quote || item.quote->isEmpty())
            return std::nullopt;
        return item.quote;
    }
    return std::nullopt;
}

} // namespace quorvel
