#include "CaptureIslandDemoWorld.h"

#include "DocumentTextExtractor.h"
#include "capture/CaptureComposer.h"
#include "editing/AccountDraftStore.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/Clock.h"
#include "support/UuidSource.h"
#include "tasks/InMemoryTaskDataStore.h"

#include <QtCore/QUuid>

namespace quorvel::CaptureIslandDemoWorld {

namespace {

// The demonstration's own account: a note saved with Return lands in these stores, never the user's.
const QUuid demonstrationAccount = QUuid::fromString(QStringLiteral("c4a9d000-0000-4000-8000-00000000c4a9"));

// Never destroyed: composers of cards kept to the end of the run use them.
InMemoryEntryDataStore &entries()
{
    static InMemoryEntryDataStore *const store = [] {
        auto *made = new InMemoryEntryDataStore(Clock::system(), UuidSource::system());
        made->userId = demonstrationAccount;
        return made;
    }();
    return *store;
}

InMemoryTaskDataStore &tasks()
{
    static InMemoryTaskDataStore *const store = [] {
        auto *made = new InMemoryTaskDataStore(Clock::system(), &UuidSource::system());
        made->userId = demonstrationAccount;
        return made;
    }();
    return *store;
}

} // namespace

std::unique_ptr<CaptureComposer> makeComposer()
{
    static const DocumentTextReader reader;
    // No reading of photos: that would send the made-up picture to the AI service as the user.
    return std::make_unique<CaptureComposer>(CaptureComposer::Collaborators{
        .entryStore = entries(),
        .taskStore = tasks(),
        .imageTextExtractor = nullptr,
        .documentReader = reader,
        .clock = Clock::system(),
        .uuids = UuidSource::system(),
    });
}

AccountDraftStore &drafts()
{
    // No folder: nothing is written.
    static AccountDraftStore *const store =
        new AccountDraftStore(QString(), QStringLiteral("composer-drafts"), [] { return std::optional<QUuid>(demonstrationAccount); });
    return *store;
}

} // namespace quorvel::CaptureIslandDemoWorld
