#pragma once

#include "MacTuvoActionsBackend.h"

#include "support/Json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <chrono>
#include <optional>

namespace quorvel {

class Clock;
class DemoEntryDataStore;
class NotificationCenter;

// The assistant-actions backend of the hand-off demonstration: one note's single hand-off action row,
// changed the way the server changes it when a brief is written, removed, reviewed, reported on or undone.
// Every other verb is refused (not found). Requests that wait sleep `delay` first, and are counted only
// once answered. UI-thread only.
class DemoHandoffBackend final : public MacTuvoActionsBackend
{
public:
    DemoHandoffBackend(QUuid entryId, DemoEntryDataStore &store, Clock &clock, NotificationCenter &notifications);

    QCoro::Task<QList<TuvoAction>> fetchActions(QUuid entryId) override;
    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QDateTime since) override;
    QCoro::Task<> approve(QUuid actionId) override;
    QCoro::Task<> approveAll(QUuid entryId) override;
    QCoro::Task<> skip(QUuid actionId) override;
    // Undone while the note still holds the brief last written; changed once it was edited; a conflict
    // for anything but the done hand-off row.
    QCoro::Task<UndoOutcome> undo(QUuid actionId) override;
    QCoro::Task<> markTaskDone(QUuid taskId) override;
    QCoro::Task<> snoozeTask(QUuid taskId, qint64 minutes) override;
    QCoro::Task<bool> fetchEnabled() override;
    QCoro::Task<> setEnabled(bool enabled) override;
    // Counted whether or not it is refused: not found without a done hand-off row of this note.
    QCoro::Task<> markHandoffReviewed(QUuid entryId) override;

    // The first row of kind handoff.ai.
    std::optional<TuvoAction> handoffRow() const;
    // The hand-off row's "reviewed_by_user" when it is a JSON bool; false otherwise.
    bool reviewedFlag() const;
    // Puts the hand-off row with its id and creation kept, last in `rows`.
    void putHandoff(TuvoActionStatus status, const QString &summary, const Json &result);
    // The brief service wrote a brief: a done row, not yet reviewed, any earlier report kept.
    void briefWritten(const QString &brief, const QString &title);
    // The brief service removed the brief: a done row becomes skipped ("removed"); nothing otherwise.
    void briefRemoved();
    // The coding agent's report on the hand-off row; nothing without a row.
    void reportBack(const QString &report, const QDateTime &date);

    const QUuid entryId;
    DemoEntryDataStore &store;
    QList<TuvoAction> rows;
    std::optional<QString> written;
    std::chrono::nanoseconds delay{150'000'000};
    qint64 loads = 0;
    qint64 reviewedCalls = 0;
    QList<UndoOutcome> undos;

private:
    QCoro::Task<> pause();
    QString titleOr(const QString &fallback) const;

    Clock &m_clock;
    NotificationCenter &m_notifications;
};

} // namespace quorvel
