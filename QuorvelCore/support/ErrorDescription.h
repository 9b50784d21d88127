#pragma once

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <exception>

namespace quorvel {

// The sentence of a caught error: what() of a std::exception (the user sentence of a QuorvelError).
inline QString errorDescription(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

// What an awaited call threw, if anything (a task's value cannot be an exception_ptr itself).
struct CallFailure
{
    std::exception_ptr error;
};

// Awaits `call` and hands back what it threw: for callers that must put things back or log before they
// go on, whatever happened.
inline QCoro::Task<CallFailure> failureOf(QCoro::Task<> call)
{
    CallFailure failure;
    try {
        co_await std::move(call);
    } catch (...) {
        failure.error = std::current_exception();
    }
    co_return failure;
}

} // namespace quorvel
