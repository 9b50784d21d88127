#pragma once

#include "MacTuvoActionsBackend.h"
#include "support/Clock.h"
#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <exception>
#include <functional>
#include <optional>

namespace quorvel {

class NotificationCenter;
class TuvoActionsDemoTasks;

// What addRow is given beyond kind, status, target, title and quote.
struct DemoActionRowOptions
{
    std::optional<QString> detail;
    Json payload = Json::object();
    std::optional<QString> mode;
    std::optional<QString> fixedSummary;
    std::optional<QString> lastError;
    bool hasUndo = true;
    QString origin = QStringLiteral("voice");
    std::optional<QUuid> sourceRef;
    std::optional<QDateTime> createdAt;
};

// The server side of one note's assistant actions, in memory. Rows are written as the server's JSON
// and read back through the real action decoder; verbs answer after `delay`, refuse what is no longer in
// the expected state, complete and reopen tasks in the demonstration's task table, and post the refresh
// signal. Knobs shape the next answers; counters record what was asked.
class DemoTuvoActionsBackend final : public MacTuvoActionsBackend
{
public:
    struct Row
    {
        QUuid id;
        QString kind;
        QString status;
        QString mode;
        QUuid target;
        QString title;
        std::optional<QString> detail;
        QUuid sourceRef;
        QString origin;
        QString quote;
        Json payload = Json::object();
        std::optional<QString> fixedSummary;
        std::optional<QString> lastError;
        bool hasUndo = true;
        QDateTime createdAt;

        // The line the strip shows for the row's kind and status (the fixed one when set).
        QString summary() const;
        // {"before": …, "after": …} of the row's kind.
        Json undoObject() const;
        // The server's 17 keys; the undo only for a done row that has one.
        Json jsonObject(const QUuid &owner, const QUuid &noteId) const;
    };

    using RowOptions = DemoActionRowOptions;

    static constexpr Clock::Duration defaultDelay{150};
    // A request that cannot reach the server, as without a network.
    static std::exception_ptr offline();

    DemoTuvoActionsBackend(QUuid entryId, QUuid owner, TuvoActionsDemoTasks &tasks, Clock &clock,
                           NotificationCenter &center);

    // Appends a row and answers its id: "task_id" and "title" in the payload under the given entries,
    // "ask" for a proposal and "auto" otherwise without a mode, the note as source without one, and
    // created 600 s before now plus one second per row already held without a date.
    QUuid addRow(const QString &kind, const QString &status, const QUuid &target, const QString &title,
                 const QString &quote, RowOptions options = {});
    // Changes a row behind the page's back, as another device would; completions keep the task table in step.
    void setStatus(const QUuid &rowId, const QString &status);

    QCoro::Task<QList<TuvoAction>> fetchActions(QUuid entryId) override;
    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QDateTime since) override;
    QCoro::Task<> approve(QUuid actionId) override;
    QCoro::Task<> approveAll(QUuid entryId) override;
    QCoro::Task<> skip(QUuid actionId) override;
    QCoro::Task<UndoOutcome> undo(QUuid actionId) override;
    QCoro::Task<> markTaskDone(QUuid taskId) override;
    QCoro::Task<> snoozeTask(QUuid taskId, qint64 minutes) override;
    QCoro::Task<bool> fetchEnabled() override;
    QCoro::Task<> setEnabled(bool enabled) override;
    QCoro::Task<> markHandoffReviewed(QUuid entryId) override;

    // The rows as records, through the real decoder.
    QList<TuvoAction> decodeActions(const QList<Row> &chosen) const;

    const QUuid entryId;
    const QUuid owner;
    QList<Row> rows;
    Clock::Duration delay = defaultDelay;
    QSet<QUuid> changedTargets;
    std::exception_ptr failNextWith;
    bool enabled = true;
    std::function<void(QUuid, qint64)> onSnooze;

    qint64 loads = 0;
    qint64 conflicts = 0;
    QList<QUuid> approved;
    qint64 approvedAll = 0;
    QList<QUuid> skipped;
    QList<QUuid> undone;
    qint64 undoCalls = 0;
    QList<QUuid> doneTasks;
    QList<QPair<QUuid, qint64>> snoozes;
    QList<bool> enabledWrites;

private:
    QCoro::Task<> pause();
    void postChanged();
    Row *find(const QUuid &rowId, const QStringList &statuses);

    TuvoActionsDemoTasks &m_tasks;
    Clock &m_clock;
    NotificationCenter &m_center;
};

} // namespace quorvel
