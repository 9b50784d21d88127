#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class Clock;
class SupabaseService;

// Reads and writes a note's stored hand-off brief (journal_entries.handoff_brief) directly.
class HandoffBriefStore
{
public:
    virtual ~HandoffBriefStore() = default;
    // Refuses a brief over the limit before anything is sent (EntryActionError invalidInput).
    virtual QCoro::Task<> saveHandoffBrief(QString text, QUuid entryId) = 0;
    // No text for a note without a stored brief, and for a note that is gone.
    virtual QCoro::Task<std::optional<QString>> loadHandoffBrief(QUuid entryId) = 0;
};

// The store on the backend gateway: the note's row by its lower-case id; errors of the client are
// passed on unchanged.
class SupabaseHandoffBriefStore final : public HandoffBriefStore
{
public:
    SupabaseHandoffBriefStore(SupabaseService &service, const Clock &clock);

    QCoro::Task<> saveHandoffBrief(QString text, QUuid entryId) override;
    QCoro::Task<std::optional<QString>> loadHandoffBrief(QUuid entryId) override;

private:
    SupabaseService &m_service;
    const Clock &m_clock;
};

} // namespace quorvel
