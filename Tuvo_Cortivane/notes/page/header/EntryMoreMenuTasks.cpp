/*
 * Runs the menu's long actions as coroutines: each calls a service, then tells the host or puts
 * the failure in the page's top banner. Three of them go through one helper that keeps a flag on
 * the page's sheets raised meanwhile; removing a share takes its own path, as it needs a user and
 * a reload. The entry's id is read before the first suspension, so a task stays with the note it
 * began on even if the page's entry changes.
 */
#include "EntryMoreMenuTasks.h"

#include "ChatDetailViewModel.h"

#include "editing/EntryEditService.h"
#include "gateway/SupabaseService.h"
#include "sharing/CollaborationService.h"
#include "support/ErrorDescription.h"

namespace quorvel::EntryMoreMenuTasks {

namespace {

using SetFlag = void (ChatDetailSheets::*)(bool);

// The shape every flagged task shares: flag up, call, host told on success, banner on failure, flag down.
QCoro::Task<> flagged(std::shared_ptr<ChatDetailViewModel> page, SetFlag setFlag, std::function<QCoro::Task<>()> call,
                      EntryMoreMenuAction action, QString failurePrefix, OnComplete onComplete)
{
    (page->sheets().*setFlag)(true);
    // Keeping the exception lets failure and success meet again below the handler, where the flag
    // is lowered. The host's callback runs outside the try, so the banner speaks of the service
    // call alone.
    std::exception_ptr failure;
    try {
        co_await call();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // With the prefix "Couldn't delete: " and the description "offline" the banner reads
        // "Couldn't delete: offline".
        page->setTopBanner(failurePrefix + failureDescription(failure));
    } else if (onComplete) {
        co_await onComplete(action);
    }
    (page->sheets().*setFlag)(false);
}

} // namespace

Services Services::shared(ChatDetailViewModel &page)
{
    // The lambdas hold this plain pointer and do not keep the edit service alive. The shared
    // gateway and collaboration service are instead looked up at each call.
    EntryEditService *edits = &page.edits();
    Services services;
    services.reprocess = [edits](QUuid id) { return edits->reprocess(id); };
    services.regenerateTranscription = [edits](QUuid id, std::optional<QString> hint) {
        return edits->regenerateTranscription(id, std::move(hint));
    };
    services.deleteEntry = [edits](QUuid id) { return edits->deleteEntry(id); };
    services.currentUserId = [] { return SupabaseService::shared().currentUserId(); };
    services.unshareEntry = [](QUuid entryId, QUuid userId) {
        return CollaborationService::shared().unshareEntry(entryId, userId);
    };
    services.loadSharedEntries = [] { return CollaborationService::shared().loadSharedEntries(); };
    return services;
}

QCoro::Task<> regenerateSummary(std::shared_ptr<ChatDetailViewModel> page, Services services, OnComplete onComplete)
{
    const QUuid id = page->entry().id;
    auto call = [services, id] { return services.reprocess(id); };
    co_await flagged(page, &ChatDetailSheets::setIsRegeneratingSummary, call, EntryMoreMenuAction::regenerated,
                     QStringLiteral("Couldn't regenerate summary: "), std::move(onComplete));
}

QCoro::Task<> regenerateTranscription(std::shared_ptr<ChatDetailViewModel> page, Services services, OnComplete onComplete)
{
    const QUuid id = page->entry().id;
    // The language is copied along with the id before anything suspends; an entry without a
    // detected language passes no hint.
    const std::optional<QString> hint = page->entry().detectedLanguage;
    auto call = [services, id, hint] { return services.regenerateTranscription(id, hint); };
    co_await flagged(page, &ChatDetailSheets::setIsRegeneratingTranscription, call,
                     EntryMoreMenuAction::regenerated, QStringLiteral("Couldn't regenerate transcription: "),
                     std::move(onComplete));
}

QCoro::Task<> deleteNote(std::shared_ptr<ChatDetailViewModel> page, Services services, OnComplete onComplete)
{
    const QUuid id = page->entry().id;
    auto call = [services, id] { return services.deleteEntry(id); };
    co_await flagged(page, &ChatDetailSheets::setIsDeleting, call, EntryMoreMenuAction::deleted,
                     QStringLiteral("Couldn't delete: "), std::move(onComplete));
}

QCoro::Task<> removeFromList(std::shared_ptr<ChatDetailViewModel> page, Services services, OnComplete onComplete)
{
    // A missing currentUserId function counts as signed out, and then there is neither a banner
    // nor a callback.
    const std::optional<QUuid> user = services.currentUserId ? services.currentUserId() : std::nullopt;
    if (!user)
        co_return;
    const QUuid id = page->entry().id;
    std::exception_ptr failure;
    try {
        co_await services.unshareEntry(id, *user);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        page->setTopBanner(QStringLiteral("Couldn't remove this share: ") + failureDescription(failure));
        co_return;
    }
    // The shared list is reloaded before the host hears of the removal, so the host answers with
    // the reload done. The host gets the same action as for a real deletion.
    co_await services.loadSharedEntries();
    if (onComplete)
        co_await onComplete(EntryMoreMenuAction::deleted);
}

} // namespace quorvel::EntryMoreMenuTasks
