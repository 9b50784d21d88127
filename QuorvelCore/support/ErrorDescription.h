#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <exception>

namespace quorvel {

// The description of a caught failure as the user sees it: a QuorvelError's sentence, else what(),
// else a general sentence.
inline QString failureDescription(const std::exception_ptr &error)
{
    return describeError(error, QStringLiteral("Something went wrong. Please try again."));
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
