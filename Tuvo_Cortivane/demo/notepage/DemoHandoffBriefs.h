#pragma once

#include "assistant/HandoffBriefService.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <chrono>
#include <exception>
#include <functional>

namespace quorvel {

class Clock;
class DemoEntryDataStore;

namespace EntryPageDemo {
// The demonstrations' brief: a heading with the title, a fixed body naming take `take`, and the note's id.
QString demoBrief(int take, const QString &title, const QUuid &entryId);
} // namespace EntryPageDemo

// The hand-off brief server function for the note page demonstrations: writes numbered demo briefs into
// the store's note and clears them. Every request is numbered on arrival, failed ones included.
// UI-thread only.
class DemoHandoffBriefs final : public HandoffBriefProviding
{
public:
    struct Call
    {
        QUuid entryId;
        bool regenerate = false;
        friend bool operator==(const Call &, const Call &) = default;
    };

    DemoHandoffBriefs(DemoEntryDataStore &store, Clock &clock);

    QCoro::Task<QString> writeBrief(QUuid entryId, bool regenerate) override;
    // Waits half of `delay`.
    QCoro::Task<> removeBrief(QUuid entryId) override;

    DemoEntryDataStore &store;
    std::chrono::nanoseconds delay{400'000'000};
    std::exception_ptr failure;
    std::function<void(const QString &brief)> onWritten;
    std::function<void()> onRemoved;
    QList<Call> calls;
    QList<QUuid> removed;

private:
    Clock &m_clock;
};

} // namespace quorvel
