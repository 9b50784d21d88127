#include "editing/EditFailureReason.h"

#include "editing/EntryManualEditError.h"
#include "gateway/LoadFailure.h"

namespace quorvel {

QString editFailureReason(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EntryManualEditError &edit) {
        if (edit.kind() != EntryManualEditErrorKind::network)
            return edit.sentence();
        // Without the failure it was made from, its text may be the server's: only the general advice.
        return loadFailureReason(edit.cause());
    } catch (...) {
    }
    return loadFailureReason(failure);
}

} // namespace quorvel
