/*
 * Builds note pages for steps that need a note other than the world's, and reads back what the
 * pill last drew. A step makes a note with fixtureNote, passes it to makeFixturePage, adds rows to
 * the returned backend and has the controller reload. The pill helpers go by the last drawing
 * reported, whichever page it came from, so only one page should be showing when they are asked.
 */
#include "TuvoActionsDemoFixturePage.h"

#include "DemoEntryDataStore.h"
#include "DemoTuvoActionsBackend.h"
#include "EntryPageDemoWindow.h"
#include "TuvoActionsDemoReporters.h"
#include "TuvoActionsDemoWorld.h"

#include "ChatDetailViewModel.h"
#include "MacEntryActionsModel.h"

#include "editing/EntryActionService.h"
#include "support/NotificationCenter.h"
#include "support/UuidText.h"

namespace quorvel::TuvoActionsDemo {

JournalEntry fixtureNote(const QUuid &owner, const QString &title, const QString &rawContent, const QString &summary,
                         const QDateTime &now)
{
    JournalEntry note;
    note.id = QUuid::createUuid();
    note.userId = lowerText(owner);
    note.title = title;
    note.timestamp = note.createdAt = note.updatedAt = now;
    note.rawContent = rawContent;
    note.aiSummary = summary;
    note.processingStatus = ProcessingStatus::completed;
    return JournalEntry::make(note);
}

FixturePage makeFixturePage(World &world, const JournalEntry &note, const QUuid &backendOwner,
                            std::optional<QUuid> signedIn, Clock &clock)
{
    auto backend = std::make_shared<DemoTuvoActionsBackend>(note.id, backendOwner, world.tasks(), clock,
                                                            NotificationCenter::shared());
    auto store = std::make_shared<DemoEntryDataStore>(note, signedIn, clock);
    // The page gets the backend as a raw pointer and the store by reference. Both would be
    // destroyed when this function returns if keep() didn't hold them, and the raw pointers in the
    // returned FixturePage rely on that too.
    EntryPageDemo::keep(backend);
    EntryPageDemo::keep(store);
    int madeModels = 0;
    int sameService = 0;
    FixturePage made;
    made.page = EntryPageDemo::makePageModel(
        *store, EntryPageDemo::makeActionService(*store), madeModels, sameService,
        EntryPageDemo::PageStrip{backend.get(), &world.taskStore(), &NotificationCenter::shared()});
    EntryPageDemo::keep(made.page);
    made.actions = &made.page->tuvoActions();
    made.backend = backend.get();
    return made;
}

// A null model gives false, so it can be polled with a pointer that may have been cleared.
bool pillReady(MacEntryActionsModel *model)
{
    return lastPill() && model && !model->controller().state().isEmpty();
}

QString pillText()
{
    return lastPill() ? lastPill()->text : QString();
}

} // namespace quorvel::TuvoActionsDemo
