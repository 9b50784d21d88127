#include "editing/WriteOverVersion.h"

#include "backend/BackendError.h"
#include "editing/OwedEditConflict.h"
#include "notes/EntryDataStore.h"
#include "notes/NoteDisplay.h"
#include "support/ErrorDescription.h"

namespace quorvel {

QCoro::Task<> writeOverVersion(EntryDataStore &data, QUuid entryId, EditMadeOver over, QString value,
                               std::function<QString(const JournalEntry &)> fieldOf,
                               std::function<QCoro::Task<>(std::optional<QString> ifUpdatedAt)> write)
{
    const CallFailure conditional = co_await failureOf(write(over.updatedAt));
    if (!conditional.error)
        co_return;
    bool noRow = false;
    try {
        std::rethrow_exception(conditional.error);
    } catch (const BackendError &error) {
        noRow = error.kind() == BackendErrorKind::noRowChanged;
    } catch (...) {
    }
    if (!noRow)
        std::rethrow_exception(conditional.error);
    // Changed elsewhere, or gone: the row as it is now tells which.
    std::optional<JournalEntry> current;
    try {
        current = co_await data.fetchEntry(entryId);
    } catch (...) {
    }
    // Unreadable: it may be gone, which the caller asks about.
    if (!current)
        std::rethrow_exception(conditional.error);
    const QString stored = fieldOf(*current);
    if (stored == value)
        co_return;
    // Another column changed, or only the version's precision differs: this field is as the edit found it.
    if ((over.was && stored == *over.was) || over.tried.contains(editDigest(stored))) {
        co_await write(std::nullopt);
        co_return;
    }
    throw OwedEditConflict(displayTitle(*current), Json(stored.toStdString()));
}

} // namespace quorvel
