#include "DemoHandoffBriefs.h"

#include "DemoEntryDataStore.h"

#include "support/Clock.h"
#include "support/TextRules.h"
#include "support/UuidText.h"

namespace quorvel {

QString EntryPageDemo::demoBrief(int take, const QString &title, const QUuid &entryId)
{
    return QStringLiteral("# ") + title
           + QStringLiteral("\n\n## Goal\nLet people take every note with them, as Markdown and as JSON.\n\n## Decision\n"
                            "The export runs on the device, from Settings \u2192 Your Data. Nothing new on the server.\n\n"
                            "## Acceptance criteria\n- [ ] Settings \u2192 Your Data has Export\n- [ ] The zip holds one "
                            ".md per note and notes.json\n- [ ] A note's photos are left out, and the export says so\n\n"
                            "## Notes\nTake ")
           + QString::number(take) + QStringLiteral(". Keep it to one screen of settings.\n\nTuvo note: ") + title
           + QStringLiteral(" (id ") + lowerText(entryId) + u')';
}

DemoHandoffBriefs::DemoHandoffBriefs(DemoEntryDataStore &briefStore, Clock &clock)
    : store(briefStore)
    , m_clock(clock)
{
}

QCoro::Task<QString> DemoHandoffBriefs::writeBrief(QUuid entryId, bool regenerate)
{
    calls.append({entryId, regenerate});
    const int take = int(calls.size());
    co_await m_clock.sleep(std::chrono::duration_cast<std::chrono::milliseconds>(delay));
    if (failure)
        std::rethrow_exception(failure);
    const std::optional<QString> &stored = store.entry.handoffBrief;
    if (!regenerate && stored && !trimmedWhitespaceAndNewlines(*stored).isEmpty()) {
        QString kept = *stored;
        co_return kept;
    }
    const QString brief = EntryPageDemo::demoBrief(take, store.entry.title.value_or(QStringLiteral("Untitled")), entryId);
    store.entry.handoffBrief = brief;
    store.entry.updatedAt = m_clock.now();
    if (onWritten)
        onWritten(brief);
    co_return brief;
}

QCoro::Task<> DemoHandoffBriefs::removeBrief(QUuid entryId)
{
    removed.append(entryId);
    co_await m_clock.sleep(std::chrono::duration_cast<std::chrono::milliseconds>(delay / 2));
    if (failure)
        std::rethrow_exception(failure);
    store.entry.handoffBrief.reset();
    store.entry.updatedAt = m_clock.now();
    if (onRemoved)
        onRemoved();
}

} // namespace quorvel
