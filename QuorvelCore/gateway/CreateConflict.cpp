#include "gateway/CreateConflict.h"

#include "backend/BackendError.h"

namespace quorvel {

bool isCreateConflict(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backend) {
        // A 409 with another code (a missing project, "23503") is no conflict on the id.
        return backend.code() == QStringLiteral("23505")
               || (backend.kind() == BackendErrorKind::http && backend.status() == 409 && backend.code().isEmpty());
    } catch (...) {
        return false;
    }
}

} // namespace quorvel
