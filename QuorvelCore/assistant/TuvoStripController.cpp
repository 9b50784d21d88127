/*
 * Keeps one note's strip in step with its source and runs the user's verbs on it. Change
 * notifications for the note pass through the coalescer into reload(), which replaces m_state and
 * then works out the notifications flag. A verb marks its ids busy, calls the source and reloads;
 * after a failure settle() compares the reloaded state with what was on offer. The coroutines can
 * outlive the controller, so they hold a QPointer and their own share of the source, and test the
 * pointer after a co_await before touching members.
 */
#include "assistant/TuvoStripController.h"

#include "assistant/TuvoActionsSignal.h"
#include "assistant/TuvoStripSource.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/NotificationCenter.h"
#include "support/QuorvelError.h"
#include "support/UuidText.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

TuvoStripController::TuvoStripController(QUuid entryId, std::shared_ptr<TuvoStripSource> source,
                                         NotificationCenter &notificationCenter, Clock &clock,
                                         Clock::Duration reloadDelay, QObject *parent)
    : QObject(parent)
    , m_entryId(entryId)
    , m_source(std::move(source))
    , m_notificationCenter(notificationCenter)
    , m_reloads(clock, reloadDelay)
    , m_tasksById([] { return QHash<QUuid, JournalTask>(); })
    , m_state(TuvoStripState::empty)
{
}

TuvoStripController::~TuvoStripController() = default;

void TuvoStripController::startObserving()
{
    if (m_observing)
        return;
    m_observing = true;
    // The controller is the context: its end ends the observation.
    m_notificationCenter.addObserver(tuvoActionsChanged, this, [this](const Notification &notification) {
        const QVariant value = notification.userInfo.value(TuvoActionsSignal::entryIdKey);
        // The type is compared exactly because value<QUuid>() would also convert text. A missing
        // key gives an invalid variant and is ignored here too.
        if (value.metaType() != QMetaType::fromType<QUuid>() || value.value<QUuid>() != m_entryId)
            return;
        scheduleReload();
    });
}

void TuvoStripController::scheduleReload()
{
    QPointer<TuvoStripController> self(this);
    // The callback runs later, so it holds a QPointer rather than this and does nothing once the
    // controller is gone.
    m_reloads.schedule([self] {
        if (self)
            fireAndForget(self->reload(), u"TuvoStrip"_s);
    });
}

QCoro::Task<> TuvoStripController::reload()
{
    QPointer<TuvoStripController> self(this);
    // This copy keeps the source alive while load() is suspended, even if the controller and its
    // m_source are destroyed meanwhile.
    const std::shared_ptr<TuvoStripSource> source = m_source;
    // Calling an empty std::function throws, so an empty provider given to setTasksById() counts
    // as no tasks.
    QHash<QUuid, JournalTask> tasks = m_tasksById ? m_tasksById() : QHash<QUuid, JournalTask>();
    std::optional<TuvoStripState> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await source->load(m_entryId, std::move(tasks));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (loaded) {
        // Read before the move, after which the contents of loaded can't be relied on. Review mode
        // ends when the new state has no card.
        const bool hasCard = loaded->card.has_value();
        setState(std::move(*loaded));
        if (!hasCard)
            setIsReviewing(false);
    } else {
        Logger(u"TuvoStrip"_s).info(u"", u"load failed for "_s + lowerText(m_entryId) + u": "_s + describeError(failure));
    }
    bool off = false;
    // After a failed load this tests the state kept from before. Without a reminder in play the
    // source isn't asked and the flag goes back to false.
    if (m_state.mentionsReminder) {
        const bool allowed = co_await source->notificationsAllowed();
        if (!self)
            co_return;
        off = !allowed;
    }
    setNotificationsOff(off);
}

QCoro::Task<TuvoStripOutcome> TuvoStripController::approve(QUuid id)
{
    return singleVerb(id, Verb::approve);
}

QCoro::Task<TuvoStripOutcome> TuvoStripController::skip(QUuid id)
{
    return singleVerb(id, Verb::skip);
}

QCoro::Task<TuvoStripOutcome> TuvoStripController::dismiss(QUuid id)
{
    return singleVerb(id, Verb::dismiss);
}

QCoro::Task<TuvoStripOutcome> TuvoStripController::undo(QUuid id)
{
    return singleVerb(id, Verb::undo);
}

// Shared path of the four verbs: send, then reload, then release the id. The id stays busy through
// the reload, so the row isn't released while its old state is still being replaced.
QCoro::Task<TuvoStripOutcome> TuvoStripController::singleVerb(QUuid id, Verb verb)
{
    QPointer<TuvoStripController> self(this);
    const std::shared_ptr<TuvoStripSource> source = m_source;
    markBusy({id});
    setMessage(std::nullopt);

    std::optional<UndoOutcome> undone;
    std::exception_ptr failure;
    try {
        switch (verb) {
        case Verb::approve: co_await source->approve(id); break;
        case Verb::skip:
        case Verb::dismiss: co_await source->skip(id); break;
        case Verb::undo: undone = co_await source->undo(id); break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return failure ? TuvoStripOutcome::failed : TuvoStripOutcome::done;

    if (failure) {
        Test test;
        // What counts as still on offer differs by verb: a proposal on the card for approve and
        // skip, a row with canDismiss or canUndo for the others. A row that stays but has lost
        // canUndo makes a failed undo answeredElsewhere.
        switch (verb) {
        case Verb::approve:
        case Verb::skip: test = [id](const TuvoStripState &state) { return cardHolds(state, id); }; break;
        case Verb::dismiss:
            test = [id](const TuvoStripState &state) {
                return std::any_of(state.rows.cbegin(), state.rows.cend(),
                                   [id](const TuvoStripState::Row &row) { return row.id == id && row.canDismiss; });
            };
            break;
        case Verb::undo:
            test = [id](const TuvoStripState &state) {
                return std::any_of(state.rows.cbegin(), state.rows.cend(),
                                   [id](const TuvoStripState::Row &row) { return row.id == id && row.canUndo; });
            };
            break;
        }
        QCoro::Task<TuvoStripOutcome> settling = settle(failure, verb, std::move(test));
        const TuvoStripOutcome outcome = co_await std::move(settling);
        if (self)
            clearBusy({id});
        co_return outcome;
    }

    // A reload scheduled by the verb's own change notification is dropped: this one replaces it.
    m_reloads.advance();
    co_await reload();
    if (!self)
        co_return TuvoStripOutcome::done;
    // undone stays empty for the other verbs, and an empty optional equals no value, so only an
    // undo can enter this branch.
    if (undone == UndoOutcome::changed) {
        m_changedSinceIds.insert(id);
        Q_EMIT changedSinceIdsChanged();
        setMessage(u"Changed since, so Tuvo left it as it is."_s);
        clearBusy({id});
        co_return TuvoStripOutcome::changedSince;
    }
    clearBusy({id});
    co_return TuvoStripOutcome::done;
}

QCoro::Task<TuvoStripOutcome> TuvoStripController::approveAll()
{
    // Only what the card shows now: proposals that arrived since the last load are never approved
    // unseen. Without a card there is nothing to approve.
    if (!m_state.card)
        co_return TuvoStripOutcome::done;
    // Copied out because m_state may be replaced by a reload while the approvals are awaited.
    QList<QUuid> ids;
    for (const TuvoStripState::Item &item : m_state.card->items)
        ids.append(item.id);
    if (ids.isEmpty())
        co_return TuvoStripOutcome::done;

    QPointer<TuvoStripController> self(this);
    const std::shared_ptr<TuvoStripSource> source = m_source;
    setApprovingAll(true);
    markBusy(ids);
    setMessage(std::nullopt);

    // Each shown proposal in card order; the first failure is the one reported.
    std::exception_ptr firstFailure;
    // One at a time, and a failure doesn't stop the rest: with three proposals and a refused
    // second, the third is still sent, and settle() then judges the first error.
    for (const QUuid &id : ids) {
        try {
            co_await source->approve(id);
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
        if (!self)
            co_return firstFailure ? TuvoStripOutcome::failed : TuvoStripOutcome::done;
    }

    TuvoStripOutcome outcome = TuvoStripOutcome::done;
    if (firstFailure) {
        // Named first: GCC 12 destroys the captures of a lambda inside a co_await expression twice.
        Test anyStillShown = [ids](const TuvoStripState &state) {
            return std::any_of(ids.cbegin(), ids.cend(), [&state](const QUuid &id) { return cardHolds(state, id); });
        };
        // The outcome is failed as long as one of the ids is still on the reloaded card, and
        // answeredElsewhere once none is.
        QCoro::Task<TuvoStripOutcome> settling = settle(firstFailure, Verb::approve, std::move(anyStillShown));
        outcome = co_await std::move(settling);
    } else {
        m_reloads.advance();
        co_await reload();
    }
    if (!self)
        co_return outcome;
    clearBusy(ids);
    setApprovingAll(false);
    co_return outcome;
}

// The reload asks notificationsAllowed() again, which refreshes the flag when a reminder is in
// play.
QCoro::Task<> TuvoStripController::turnOnNotifications()
{
    QPointer<TuvoStripController> self(this);
    const std::shared_ptr<TuvoStripSource> source = m_source;
    co_await source->turnOnNotifications();
    if (self)
        co_await reload();
}

// Sorts a failure by what a fresh state shows. If an approve fails but the reload brings a card
// without that id, the answer is answeredElsewhere and no message is set. If the reload fails too,
// the test runs on the state kept from before, so an action that state still offers is reported as
// failed.
QCoro::Task<TuvoStripOutcome> TuvoStripController::settle(std::exception_ptr error, Verb verb, Test stillOnOffer)
{
    QPointer<TuvoStripController> self(this);
    m_reloads.advance();
    co_await reload();
    if (!self)
        co_return TuvoStripOutcome::failed;
    if (!stillOnOffer(m_state))
        co_return TuvoStripOutcome::answeredElsewhere;
    setMessage(failureMessage(error, verb));
    co_return TuvoStripOutcome::failed;
}

// An exception_ptr can only be inspected by rethrowing it. Another exception type, or a null
// pointer, leaves kind empty; an empty optional matches none of the comparisons, so the verb's own
// sentence is used.
QString TuvoStripController::failureMessage(std::exception_ptr error, Verb verb)
{
    std::optional<TuvoActionsErrorKind> kind;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const TuvoActionsError &refusal) {
        kind = refusal.kind();
    } catch (...) {
    }
    if (kind == TuvoActionsErrorKind::conflict || kind == TuvoActionsErrorKind::changed) {
        return verb == Verb::approve ? u"That can’t be done as it stands any more. Skip it, or change the task yourself."_s
                                     : u"That changed in the meantime. Try again."_s;
    }
    if (kind == TuvoActionsErrorKind::disabled)
        return u"Tuvo Actions are paused right now. Try again later."_s;
    switch (verb) {
    case Verb::approve: return u"Couldn’t do that. Try again."_s;
    case Verb::skip: return u"Couldn’t skip that. Try again."_s;
    case Verb::dismiss: return u"Couldn’t dismiss that. Try again."_s;
    case Verb::undo: return u"Couldn’t undo that. Try again."_s;
    }
    return u"Couldn’t do that. Try again."_s;
}

bool TuvoStripController::cardHolds(const TuvoStripState &state, const QUuid &id)
{
    return state.card && std::any_of(state.card->items.cbegin(), state.card->items.cend(),
                                     [&id](const TuvoStripState::Item &item) { return item.id == id; });
}

// Emits on every call, even when the new state equals the old one; the setters below do the same.
void TuvoStripController::setState(TuvoStripState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void TuvoStripController::setIsReviewing(bool value)
{
    m_isReviewing = value;
    Q_EMIT isReviewingChanged();
}

void TuvoStripController::setMessage(std::optional<QString> message)
{
    m_message = std::move(message);
    Q_EMIT messageChanged();
}

void TuvoStripController::setNotificationsOff(bool value)
{
    m_notificationsOff = value;
    Q_EMIT notificationsOffChanged();
}

void TuvoStripController::setApprovingAll(bool value)
{
    m_isApprovingAll = value;
    Q_EMIT isApprovingAllChanged();
}

// One signal covers the whole batch. The set keeps no count, so the first clearBusy() frees an id
// that two verbs had marked; hence the rule that callers check busyIds() first.
void TuvoStripController::markBusy(const QList<QUuid> &ids)
{
    for (const QUuid &id : ids)
        m_busyIds.insert(id);
    Q_EMIT busyIdsChanged();
}

void TuvoStripController::clearBusy(const QList<QUuid> &ids)
{
    for (const QUuid &id : ids)
        m_busyIds.remove(id);
    Q_EMIT busyIdsChanged();
}

} // namespace quorvel
