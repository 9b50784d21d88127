/*
 * Plays the service that keeps a note's actions by holding the rows in a list and editing them in
 * place. Approving, skipping or undoing first suspends in pause(), then looks the row up with
 * find(), edits it, copies a completion into the shared task table and posts the refresh signal
 * last. The lookup follows the suspension because the list may change in the meantime and a Row
 * pointer is good only while it does not. Reads go the other way: rows become JSON text that
 * decodeActions() parses back into records.
 */
#include "DemoTuvoActionsBackend.h"

#include "TuvoActionsDemoTasks.h"

#include "assistant/TuvoActionsSignal.h"
#include "backend/BackendError.h"
#include "support/CoreJsonCoders.h"
#include "support/DateCoding.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

namespace quorvel {

namespace {

std::string text(const QString &value)
{
    return value.toStdString();
}

std::string text(const QUuid &value)
{
    return lowerText(value).toStdString();
}

// An absent value becomes an explicit JSON null, so the key stays in the object; an empty string
// is kept as a string.
Json orNull(const std::optional<QString> &value)
{
    return value ? Json(text(*value)) : Json(nullptr);
}

// A payload that is no object, or lacks the key, reads as null. The contains test has to come
// first, because a const object must not be indexed by a key it does not have.
Json payloadValue(const Json &payload, const char *key)
{
    return payload.is_object() && payload.contains(key) ? payload[key] : Json(nullptr);
}

} // namespace

// Builds the sentence from the current status on each call, so a status change rewords the row by
// itself. With title Send invoice and detail Friday, a proposed task.reschedule reads Move “Send
// invoice” to Friday. A status without its own branch falls through to the last return of its
// kind.
QString DemoTuvoActionsBackend::Row::summary() const
{
    if (fixedSummary)
        return *fixedSummary;
    const QString quoted = u'\u201C' + title + u'\u201D';
    const bool hasDetail = detail && !detail->isEmpty();
    // An empty detail counts as none. A reminder needs some time in its sentence and gets a stock
    // phrase, while a move simply loses its ending.
    const QString when = hasDetail ? *detail : QStringLiteral("the time you said");
    const QString to = hasDetail ? QStringLiteral(" to ") + *detail : QString();
    if (kind == u"task.complete") {
        if (status == u"proposed")
            return QStringLiteral("Mark %1 done").arg(quoted);
        if (status == u"undone")
            return QStringLiteral("Opened %1 again").arg(quoted);
        return QStringLiteral("Marked %1 done").arg(quoted);
    }
    if (kind == u"task.reschedule") {
        if (status == u"proposed")
            return QStringLiteral("Move ") + quoted + to;
        if (status == u"undone")
            return QStringLiteral("Put %1 back on its old day").arg(quoted);
        return QStringLiteral("Moved ") + quoted + to;
    }
    if (kind == u"task.remind") {
        if (status == u"missed")
            return QStringLiteral("Missed reminder at ") + when + QStringLiteral(": ") + title;
        if (status == u"undone")
            return QStringLiteral("Cleared the reminder on %1").arg(quoted);
        return QStringLiteral("Reminder at ") + when + QStringLiteral(": ") + title;
    }
    if (kind == u"task.create" && status == u"undone")
        return QStringLiteral("Took %1 off Actions").arg(quoted);
    return QStringLiteral("Added %1 to Actions").arg(quoted);
}

// Both halves carry the same fields for a completion, a move or a reminder: the first the value to
// go back to, the second the value the action set.
Json DemoTuvoActionsBackend::Row::undoObject() const
{
    Json before;
    Json after;
    if (kind == u"task.complete") {
        before = {{"is_completed", false}};
        after = {{"is_completed", true}};
    } else if (kind == u"task.reschedule") {
        // The old day is known only if the row was added with from_date in its payload; without it
        // the earlier date is null.
        before = {{"scheduled_date", payloadValue(payload, "from_date")}, {"list_rank", nullptr}};
        after = {{"scheduled_date", payloadValue(payload, "scheduled_date")}, {"list_rank", nullptr}};
    } else if (kind == u"task.remind") {
        before = {{"remind_at", nullptr}};
        after = {{"remind_at", payloadValue(payload, "remind_at")}};
    } else {
        // Any other kind is treated as a creation, whose earlier state is that the task did not
        // exist.
        before = {{"exists", false}};
        after = {{"task_id", text(target)}, {"is_completed", false}};
    }
    return Json{{"before", before}, {"after", after}};
}

Json DemoTuvoActionsBackend::Row::jsonObject(const QUuid &rowOwner, const QUuid &noteId) const
{
    // One UTC text serves both dates below, so a later status change does not move updated_at.
    const std::string created = text(DateCoding::formatInternetDateTimeWithFraction(createdAt.toUTC()));
    Json object = Json::object();
    object["id"] = text(id);
    object["user_id"] = text(rowOwner);
    object["entry_id"] = text(noteId);
    object["source_ref"] = text(sourceRef);
    object["kind"] = text(kind);
    object["origin"] = text(origin);
    object["target_key"] = text(target);
    object["mode"] = text(mode);
    object["status"] = text(status);
    object["trigger_quote"] = text(quote);
    object["summary"] = text(summary());
    object["payload"] = payload;
    // Decided at each read: a proposal gains its undo data once approved and loses it again when
    // undone.
    object["undo"] = status == u"done" && hasUndo ? undoObject() : Json(nullptr);
    object["result"] = nullptr;
    object["last_error"] = orNull(lastError);
    object["created_at"] = created;
    object["updated_at"] = created;
    return object;
}

DemoTuvoActionsBackend::DemoTuvoActionsBackend(QUuid note, QUuid noteOwner, TuvoActionsDemoTasks &tasks, Clock &clock,
                                               NotificationCenter &center)
    : entryId(note)
    , owner(noteOwner)
    , m_tasks(tasks)
    , m_clock(clock)
    , m_center(center)
{
}

QUuid DemoTuvoActionsBackend::addRow(const QString &kind, const QString &status, const QUuid &target, const QString &title,
                                     const QString &quote, RowOptions options)
{
    Row row;
    row.id = QUuid::createUuid();
    row.kind = kind;
    row.status = status;
    row.mode = options.mode.value_or(status == u"proposed" ? QStringLiteral("ask") : QStringLiteral("auto"));
    row.target = target;
    row.title = title;
    row.detail = options.detail;
    row.sourceRef = options.sourceRef.value_or(entryId);
    row.origin = options.origin;
    row.quote = quote;
    // These two entries go in first, so a caller's payload with the same key replaces them. A
    // payload that is not an object is ignored.
    row.payload = Json{{"task_id", text(target)}, {"title", text(title)}};
    if (options.payload.is_object())
        for (const auto &[key, value] : options.payload.items())
            row.payload[key] = value;
    row.fixedSummary = options.fixedSummary;
    row.lastError = options.lastError;
    row.hasUndo = options.hasUndo;
    // Ten minutes old, one second apart in the order they were added.
    row.createdAt = options.createdAt.value_or(m_clock.now().addSecs(qint64(rows.size()) - 600));
    // Appended only now because the date above counts the rows already held: the first is dated
    // 600 s back, the third 598 s.
    rows.append(row);
    return row.id;
}

// Acts at once, without the delay or the one-shot failure, and posts no signal, so nobody is told
// of the change. An unknown id is ignored.
void DemoTuvoActionsBackend::setStatus(const QUuid &rowId, const QString &status)
{
    Row *row = find(rowId, {});
    if (!row)
        return;
    row->status = status;
    // Only these two statuses touch the task: done completes it, undone reopens it, and something
    // like skipped leaves it alone.
    if (row->kind == u"task.complete" && (status == u"done" || status == u"undone"))
        m_tasks.setCompleted(row->target, status == u"done");
}

std::exception_ptr DemoTuvoActionsBackend::offline()
{
    return std::make_exception_ptr(
        BackendError(BackendErrorKind::unreachable, QStringLiteral("The internet connection appears to be offline.")));
}

QCoro::Task<> DemoTuvoActionsBackend::pause()
{
    co_await m_clock.sleep(delay);
    if (failNextWith) {
        // The slot is emptied before the throw, so one failure hits one request. It comes after
        // the delay and before the caller has touched a row.
        const std::exception_ptr failure = std::exchange(failNextWith, nullptr);
        std::rethrow_exception(failure);
    }
}

void DemoTuvoActionsBackend::postChanged()
{
    TuvoActionsSignal::postChanged(m_center, entryId);
}

// An empty status list accepts any status. Null means either an unknown id or a row in another
// status, and the verbs answer both with the same conflict.
DemoTuvoActionsBackend::Row *DemoTuvoActionsBackend::find(const QUuid &rowId, const QStringList &statuses)
{
    for (Row &row : rows)
        if (row.id == rowId && (statuses.isEmpty() || statuses.contains(row.status)))
            return &row;
    return nullptr;
}

QList<TuvoAction> DemoTuvoActionsBackend::decodeActions(const QList<Row> &chosen) const
{
    Json list = Json::array();
    for (const Row &row : chosen)
        list.push_back(row.jsonObject(owner, entryId));
    // Going through text means the decoder sees only what survives being written out as JSON. An
    // empty choice becomes an empty array and so an empty list.
    const Json parsed = parseJson(QByteArray::fromStdString(list.dump()));
    const JsonOptions options = JsonOptions::withDates(NotificationsServiceCoders::decoderDates());
    QList<TuvoAction> actions;
    for (const Json &row : parsed)
        actions.append(TuvoAction::fromJson(row, options));
    return actions;
}

QCoro::Task<QList<TuvoAction>> DemoTuvoActionsBackend::fetchActions(QUuid note)
{
    // Reads never take the one-shot failure.
    co_await m_clock.sleep(delay);
    // Counted before the note is compared, so a read for another note counts too, although it gets
    // an empty list.
    ++loads;
    co_return note == entryId ? decodeActions(rows) : QList<TuvoAction>();
}

QCoro::Task<QList<TuvoAction>> DemoTuvoActionsBackend::fetchCompletedTaskActions(QDateTime since)
{
    co_await m_clock.sleep(delay);
    // The row's own creation date is compared, and a row dated exactly at the limit is included. A
    // completion undone since then is left out.
    QList<Row> completed;
    for (const Row &row : rows)
        if (row.kind == u"task.complete" && row.status == u"done" && row.createdAt >= since)
            completed.append(row);
    co_return decodeActions(completed);
}

QCoro::Task<> DemoTuvoActionsBackend::approve(QUuid actionId)
{
    co_await pause();
    // Of two approvals of one row, the first turns it to done, so the second finds no proposal and
    // is refused.
    Row *row = find(actionId, {QStringLiteral("proposed")});
    if (!row) {
        ++conflicts;
        throw TuvoActionsError::conflict();
    }
    row->status = QStringLiteral("done");
    approved.append(actionId);
    if (row->kind == u"task.complete")
        m_tasks.setCompleted(row->target, true);
    postChanged();
}

QCoro::Task<> DemoTuvoActionsBackend::approveAll(QUuid)
{
    co_await pause();
    ++approvedAll;
    // Having no proposals is no conflict here. However many rows change, there is one count and
    // one signal, and their ids are not added to the approved list.
    for (Row &row : rows) {
        if (row.status != u"proposed")
            continue;
        row.status = QStringLiteral("done");
        if (row.kind == u"task.complete")
            m_tasks.setCompleted(row.target, true);
    }
    postChanged();
}

QCoro::Task<> DemoTuvoActionsBackend::skip(QUuid actionId)
{
    co_await pause();
    // A missed reminder can be dismissed as well as a proposal.
    Row *row = find(actionId, {QStringLiteral("proposed"), QStringLiteral("missed")});
    if (!row) {
        ++conflicts;
        throw TuvoActionsError::conflict();
    }
    row->status = QStringLiteral("skipped");
    skipped.append(actionId);
    postChanged();
}

QCoro::Task<UndoOutcome> DemoTuvoActionsBackend::undo(QUuid actionId)
{
    // Counted before the pause, so a failed undo shows too.
    ++undoCalls;
    co_await pause();
    Row *row = find(actionId, {QStringLiteral("done")});
    if (!row) {
        ++conflicts;
        throw TuvoActionsError::conflict();
    }
    // The row stays done, the task is not reopened, and neither a conflict nor a signal results;
    // the outcome alone tells the caller.
    if (changedTargets.contains(row->target))
        co_return UndoOutcome::changed;
    row->status = QStringLiteral("undone");
    undone.append(actionId);
    if (row->kind == u"task.complete")
        m_tasks.setCompleted(row->target, false);
    postChanged();
    co_return UndoOutcome::undone;
}

// No row is looked up or changed and no signal is posted; only the task table and the list of
// requests show it.
QCoro::Task<> DemoTuvoActionsBackend::markTaskDone(QUuid taskId)
{
    co_await pause();
    doneTasks.append(taskId);
    m_tasks.setCompleted(taskId, true);
}

QCoro::Task<> DemoTuvoActionsBackend::snoozeTask(QUuid taskId, qint64 minutes)
{
    co_await pause();
    snoozes.append({taskId, minutes});
    // Calling an empty std::function throws, so without a handler the snooze is only recorded.
    if (onSnooze)
        onSnooze(taskId, minutes);
}

QCoro::Task<bool> DemoTuvoActionsBackend::fetchEnabled()
{
    // Unlike the two row reads, this one can take the one-shot failure.
    co_await pause();
    co_return enabled;
}

QCoro::Task<> DemoTuvoActionsBackend::setEnabled(bool value)
{
    co_await pause();
    // A write that fails in the pause is neither recorded nor applied.
    enabledWrites.append(value);
    enabled = value;
}

QCoro::Task<> DemoTuvoActionsBackend::markHandoffReviewed(QUuid)
{
    throw TuvoActionsError::notFound();
    // Never reached, but it makes the function a coroutine, so the error is kept in the task and
    // raised where the caller awaits it, not at the call.
    co_return;
}

} // namespace quorvel
