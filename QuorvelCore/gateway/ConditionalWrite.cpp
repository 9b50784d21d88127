#include "gateway/ConditionalWrite.h"

#include "backend/BackendError.h"
#include "backend/PostgrestQuery.h"

namespace quorvel {

namespace {

// The write, held by value: the query lives as long as the send.
QCoro::Task<> changingRows(PostgrestQuery write)
{
    QCoro::Task<BackendResponse> sent = write.executeChangingRows();
    co_await std::move(sent);
}

} // namespace

bool changedNoRow(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackendError &backend) {
        return backend.kind() == BackendErrorKind::noRowChanged;
    } catch (...) {
        return false;
    }
}

QCoro::Task<bool> conditionalWriteLanded(PostgrestQuery write)
{
    std::exception_ptr failure;
    try {
        co_await changingRows(std::move(write));
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        if (error.kind() == BackendErrorKind::noRowChanged)
            co_return false;
        throw;
    }
}

} // namespace quorvel
