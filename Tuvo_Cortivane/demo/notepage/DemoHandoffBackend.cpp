#include "DemoHandoffBackend.h"

#include "DemoEntryDataStore.h"

#include "assistant/TuvoActionsSignal.h"
#include "support/Clock.h"
#include "support/PostgresTimestamp.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString readySummary = u"Brief ready for your AI: "_s;
const QString removedSummary = u"Removed the brief for your AI: "_s;

} // namespace

DemoHandoffBackend::DemoHandoffBackend(QUuid id, DemoEntryDataStore &noteStore, Clock &clock, NotificationCenter &notifications)
    : entryId(id)
    , store(noteStore)
    , m_clock(clock)
    , m_notifications(notifications)
{
}

QCoro::Task<> DemoHandoffBackend::pause()
{
    co_await m_clock.sleep(std::chrono::duration_cast<Clock::Duration>(delay));
}

QString DemoHandoffBackend::titleOr(const QString &fallback) const
{
    const std::optional<QString> &title = store.entry.title;
    return title && !title->isEmpty() ? *title : fallback;
}

QCoro::Task<QList<TuvoAction>> DemoHandoffBackend::fetchActions(QUuid id)
{
    co_await pause();
    ++loads;
    // A copy: what co_return names is moved out.
    QList<TuvoAction> served = id == entryId ? rows : QList<TuvoAction>();
    co_return served;
}

QCoro::Task<QList<TuvoAction>> DemoHandoffBackend::fetchCompletedTaskActions(QDateTime)
{
    co_return QList<TuvoAction>();
}

QCoro::Task<> DemoHandoffBackend::approve(QUuid)
{
    throw TuvoActionsError::notFound();
    co_return;
}

QCoro::Task<> DemoHandoffBackend::approveAll(QUuid)
{
    throw TuvoActionsError::notFound();
    co_return;
}

QCoro::Task<> DemoHandoffBackend::skip(QUuid)
{
    throw TuvoActionsError::notFound();
    co_return;
}

QCoro::Task<UndoOutcome> DemoHandoffBackend::undo(QUuid actionId)
{
    co_await pause();
    const std::optional<TuvoAction> row = handoffRow();
    if (!row || row->id != actionId || row->status != TuvoActionStatus::done)
        throw TuvoActionsError::conflict();
    if (store.entry.handoffBrief != written) {
        undos.append(UndoOutcome::changed);
        co_return UndoOutcome::changed;
    }
    store.entry.handoffBrief.reset();
    store.entry.updatedAt = m_clock.now();
    putHandoff(TuvoActionStatus::undone, removedSummary + titleOr(u"this note"_s), row->result.value_or(Json::object()));
    undos.append(UndoOutcome::undone);
    TuvoActionsSignal::postChanged(m_notifications, entryId);
    co_return UndoOutcome::undone;
}

QCoro::Task<> DemoHandoffBackend::markTaskDone(QUuid)
{
    throw TuvoActionsError::notFound();
    co_return;
}

QCoro::Task<> DemoHandoffBackend::snoozeTask(QUuid, qint64)
{
    throw TuvoActionsError::notFound();
    co_return;
}

QCoro::Task<bool> DemoHandoffBackend::fetchEnabled()
{
    co_return true;
}

QCoro::Task<> DemoHandoffBackend::setEnabled(bool)
{
    co_return;
}

QCoro::Task<> DemoHandoffBackend::markHandoffReviewed(QUuid id)
{
    co_await pause();
    ++reviewedCalls;
    const std::optional<TuvoAction> row = handoffRow();
    if (id != entryId || !row || row->status != TuvoActionStatus::done)
        throw TuvoActionsError::notFound();
    Json result = row->result.value_or(Json::object());
    result["reviewed_by_user"] = true;
    putHandoff(TuvoActionStatus::done, row->summary.value_or(QString()), result);
}

std::optional<TuvoAction> DemoHandoffBackend::handoffRow() const
{
    for (const TuvoAction &row : rows)
        if (row.kind == TuvoActionKind::handoffAI)
            return row;
    return std::nullopt;
}

bool DemoHandoffBackend::reviewedFlag() const
{
    const std::optional<TuvoAction> row = handoffRow();
    if (!row || !row->result || !row->result->is_object())
        return false;
    const auto found = row->result->find("reviewed_by_user");
    return found != row->result->end() && found->is_boolean() && found->get<bool>();
}

void DemoHandoffBackend::putHandoff(TuvoActionStatus status, const QString &summary, const Json &result)
{
    const std::optional<TuvoAction> old = handoffRow();
    const QDateTime now = m_clock.now();
    TuvoAction row;
    row.id = old ? old->id : QUuid::createUuid();
    row.entryId = entryId;
    row.sourceRef = u"manual"_s;
    row.kind = TuvoActionKind::handoffAI;
    row.origin = TuvoActionOrigin::manual;
    row.targetKey = u"brief"_s;
    row.mode = TuvoActionMode::automatic;
    row.status = status;
    row.summary = summary;
    row.result = result;
    row.hasUndo = status == TuvoActionStatus::done;
    if (status == TuvoActionStatus::skipped)
        row.lastError = u"removed"_s;
    row.createdAt = old && old->createdAt ? *old->createdAt : now;
    row.updatedAt = now;
    rows.removeIf([&row](const TuvoAction &earlier) { return earlier.id == row.id; });
    rows.append(row);
}

void DemoHandoffBackend::briefWritten(const QString &brief, const QString &title)
{
    written = brief;
    const std::optional<TuvoAction> row = handoffRow();
    Json result = row && row->result && row->result->is_object() ? *row->result : Json::object();
    result["reviewed_by_user"] = false;
    for (const char *key : {"report", "reported_at"})
        if (!result.contains(key))
            result[key] = nullptr;
    putHandoff(TuvoActionStatus::done, readySummary + title, result);
}

void DemoHandoffBackend::briefRemoved()
{
    const std::optional<TuvoAction> row = handoffRow();
    if (!row || row->status != TuvoActionStatus::done)
        return;
    written.reset();
    putHandoff(TuvoActionStatus::skipped, removedSummary + titleOr(u"this note"_s), row->result.value_or(Json::object()));
}

void DemoHandoffBackend::reportBack(const QString &report, const QDateTime &date)
{
    const std::optional<TuvoAction> row = handoffRow();
    if (!row)
        return;
    Json result = row->result && row->result->is_object() ? *row->result : Json::object();
    result["report"] = report.toStdString();
    result["reported_at"] = formatServerTimestamp(date).toStdString();
    putHandoff(row->status, row->summary.value_or(QString()), result);
}

} // namespace quorvel
