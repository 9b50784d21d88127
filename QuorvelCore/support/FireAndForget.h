#pragma once

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

namespace detail {
QCoro::Task<> awaitAndLogEscapes(QCoro::Task<> task, QString tag);
void logEscapedException(const QString &tag, const QString &what);

template<typename T>
QCoro::Task<> discardResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace detail

// Starts work nobody awaits: keeps the coroutine alive to its end and logs an exception that escapes it.
// An object the work touches must be re-checked through a QPointer after every co_await.
inline void fireAndForget(QCoro::Task<> task, QString tag)
{
    [[maybe_unused]] auto detached = detail::awaitAndLogEscapes(std::move(task), std::move(tag));
}

template<typename T>
void fireAndForget(QCoro::Task<T> task, QString tag)
{
    fireAndForget(detail::discardResult(std::move(task)), std::move(tag));
}

} // namespace quorvel
