/*
 * Builds the fixture note and the numbered expected texts, and gives ExtrasWorld the steps a
 * script repeats on a page. The world keeps one line log and one pair of counts, so separate
 * checks add up in the same report. A page is made over the world's store, shown in its window,
 * and then asked what its toast reads.
 */
#include "EntryPageDemoExtras.h"

#include "DemoEntryDataStore.h"
#include "EntryPageDemoReport.h"
#include "EntryPageDemoWindow.h"

#include "ChatDetailViewModel.h"
#include "MacExtrasInFlight.h"

#include "support/UuidText.h"

namespace quorvel::EntryPageDemo {

// Each call creates a new id, so two fixtures differ even for the same owner and time.
JournalEntry extrasFixtureNote(const QUuid &owner, const QDateTime &now)
{
    JournalEntry entry;
    entry.id = QUuid::createUuid();
    entry.userId = lowerText(owner);
    entry.title = QStringLiteral("Harbour group offer");
    entry.timestamp = entry.createdAt = entry.updatedAt = now;
    entry.rawContent = QStringLiteral("Notes from Tuesday's call with the harbour group. They want the offer short: three "
                                      "pages, by Friday.");
    entry.aiSummary = QStringLiteral("## The offer\n\nThree pages, sent by **Friday**.\n\n## Next\n\n- Confirm Thursday at 3 "
                                     "pm with Greta\n- Book the photographer for the pricing page");
    entry.sourceType = EntrySourceType::voice;
    entry.processingStatus = ProcessingStatus::completed;
    return JournalEntry::make(entry);
}

QString expectedLinkedInPost(int take)
{
    return QStringLiteral("**Three pages beat thirty** (take %1).\n\nWe sent the harbour group a short offer, and they read "
                          "all of it.")
        .arg(take);
}

QString expectedEmailDraft(int draft)
{
    return QStringLiteral("Subject: The three-page offer (draft %1)\n\nHi Greta,\n\nThe offer is attached. Thursday at 3 pm "
                          "works for us.\n\nBest,\nTomas")
        .arg(draft);
}

QString expectedSpanishSummary(int version)
{
    return QStringLiteral("## La oferta\n\nTres páginas, enviadas el **viernes** (versión %1).").arg(version);
}

ExtrasWorld::ExtrasWorld(Clock &runClock)
    : clock(runClock)
    , lines(makeLog())
    , inFlight(MacExtrasInFlight::shared())
{
}

void ExtrasWorld::tally(bool ok, const QString &message)
{
    // The namespace is spelled out because the member of the same name hides the free function.
    EntryPageDemo::tally(ok, message, lines, passed, failed);
}

std::shared_ptr<ChatDetailViewModel> ExtrasWorld::makePage()
{
    // The store is dereferenced here, so it must be set before a page is made.
    return makePageModel(*store, actions, madeModels, sameService);
}

void ExtrasWorld::show(std::shared_ptr<ChatDetailViewModel> shown)
{
    showPage(std::move(shown), window);
}

bool ExtrasWorld::toastReads(const ChatDetailViewModel &on, const QString &text) const
{
    // A matching toast does not count while a top banner is up.
    return on.sheets().pageToast() && on.sheets().pageToast()->text == text && !on.sheets().topBanner();
}

} // namespace quorvel::EntryPageDemo
