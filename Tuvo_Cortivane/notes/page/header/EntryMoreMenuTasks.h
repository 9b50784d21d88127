#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class ChatDetailViewModel;

// What the more-menu tells its host once a note left the user's view or was sent for regeneration.
enum class EntryMoreMenuAction { deleted, regenerated };

// The long actions of a note's more-menu. Each holds the page model and its own copies of the services
// and the callback, so it runs to its end and lands in that page even after the menu or the page closed.
// A progress flag clears only after the host's callback has answered.
namespace EntryMoreMenuTasks {

using OnComplete = std::function<QCoro::Task<>(EntryMoreMenuAction)>;

struct Services
{
    std::function<QCoro::Task<>(QUuid)> reprocess;
    std::function<QCoro::Task<>(QUuid, std::optional<QString>)> regenerateTranscription;
    std::function<QCoro::Task<>(QUuid)> deleteEntry;
    std::function<std::optional<QUuid>()> currentUserId;
    std::function<QCoro::Task<>(QUuid entryId, QUuid collaboratorId)> unshareEntry;
    std::function<QCoro::Task<>()> loadSharedEntries;

    // The page's edit service, the shared gateway's user and the shared collaboration service.
    static Services shared(ChatDetailViewModel &page);
};

QCoro::Task<> regenerateSummary(std::shared_ptr<ChatDetailViewModel> page, Services services, OnComplete onComplete);
QCoro::Task<> regenerateTranscription(std::shared_ptr<ChatDetailViewModel> page, Services services, OnComplete onComplete);
QCoro::Task<> deleteNote(std::shared_ptr<ChatDetailViewModel> page, Services services, OnComplete onComplete);
// Signed out: nothing happens. No progress flag.
QCoro::Task<> removeFromList(std::shared_ptr<ChatDetailViewModel> page, Services services, OnComplete onComplete);

} // namespace EntryMoreMenuTasks

} // namespace quorvel
