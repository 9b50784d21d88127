#include "DemoKeptEdits.h"

#include "editing/AccountDraftStore.h"
#include "editing/OwedEdits.h"
#include "support/Clock.h"

#include <QtCore/QUuid>

namespace quorvel::EntryPageDemo {

namespace {

// No folder: nothing is written. The account is the demonstration's own, never the signed-in one.
AccountDraftStore *inMemoryStore(const QString &name)
{
    return new AccountDraftStore(QString(), name, [] {
        return std::optional<QUuid>(QUuid::fromString(QStringLiteral("d3e0a000-0000-4000-8000-00000000d3e0")));
    });
}

// A demonstration's note is never gone from its own store; nothing here sends an owed edit, the open page
// writes its own fields.
QCoro::Task<bool> stillThere(QUuid)
{
    co_return true;
}

} // namespace

OwedEdits &owedEdits()
{
    // Never destroyed: demonstration pages kept for the run use it to the end.
    static OwedEdits *const owed = new OwedEdits(*inMemoryStore(QStringLiteral("owed-edits")), Clock::system(), &stillThere);
    return *owed;
}

AccountDraftStore &composerDrafts()
{
    static AccountDraftStore *const drafts = inMemoryStore(QStringLiteral("composer-drafts"));
    return *drafts;
}

} // namespace quorvel::EntryPageDemo
