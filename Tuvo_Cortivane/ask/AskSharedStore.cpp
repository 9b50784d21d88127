/*
 * Builds the one session store of the app and binds its chats to the shared services. The store
 * calls askSharedServices for each new chat, so every model gets its own set of callbacks, all
 * leading to the same singletons.
 */
#include "AskSessionStore.h"

#include "analytics/AnalyticsService.h"
#include "assistant/DodorChatService.h"
#include "editing/EntryManualEditService.h"
#include "gateway/SupabaseService.h"
#include "notes/EntryDataStore.h"
#include "notes/JournalEntry.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"

namespace quorvel {

namespace {

// The parameters are taken by value so that the coroutine's frame keeps them alive while the
// stream is suspended; references to a caller's locals could dangle by then.
QCoro::Task<DodorChatReply> askSharedStream(AskDodorServices::Question question, DodorChatService::StatusCallback onStatus,
                                            DodorChatService::DeltaCallback onDelta, QPointer<QObject> owner)
{
    co_return co_await DodorChatService::shared().stream(question.text, question.history, question.projectId,
                                                         question.projectName, question.pinnedEntryIds,
                                                         std::move(onStatus), std::move(onDelta), owner);
}

AskDodorServices askSharedServices()
{
    AskDodorServices services;
    services.stream = askSharedStream;
    // Asked anew at each call, so a chat sees the user of that moment and not the one at its
    // creation.
    services.currentUserId = [] { return SupabaseService::shared().currentUserId(); };
    services.createNote = [](QString title, QString text, QString summary, std::optional<QUuid> projectId) {
        return EntryManualEditService::shared().createEntry(std::move(title), std::move(text), std::move(summary), projectId,
                                                            std::nullopt, {});
    };
    services.insertEntryTask = [](JournalTask task, QUuid userId) {
        return EntryManualEditService::shared().dataStore().insertEntryTask(std::move(task), userId);
    };
    services.reportQuestion = [](bool hasProjectScope, int pinnedEntryCount) {
        MacAnalytics::askDodor(SupabaseService::shared().analytics(), hasProjectScope, pinnedEntryCount);
    };
    // As the clock is set here, the store's own fallback isn't used; persist is left for the store
    // to fill in.
    services.clock = &Clock::system();
    services.notifications = &NotificationCenter::shared();
    return services;
}

} // namespace

AskSessionStore &AskSessionStore::shared()
{
    // Built at the first call, once even with several threads. The static is a pointer, so no
    // destructor of the store runs at exit, when other singletons may already be gone.
    static AskSessionStore *const store =
        new AskSessionStore({SupabaseService::shared(), Clock::system(), AskSessionArchiveFile::standard(), askSharedServices});
    return *store;
}

} // namespace quorvel
