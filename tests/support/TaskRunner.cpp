/*
 * Blocks until a task ends, its failure handed over through a pointer.
 */
#include "TaskRunner.h"

namespace quorvel::test::detail {

void runToEnd(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

// error must outlive the coroutine and is written only on failure.
QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

} // namespace quorvel::test::detail
