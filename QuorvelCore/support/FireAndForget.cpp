/*
 * Awaits a task to its end and turns whatever it throws into one error line under the caller's
 * tag. Task and tag come by value, so the coroutine's frame owns both while suspended.
 */
#include "FireAndForget.h"

#include "Logger.h"

#include <exception>

namespace quorvel::detail {

void logEscapedException(const QString &tag, const QString &what)
{
    Logger(tag).error(u"⚠️", QStringLiteral("Background work failed: %1").arg(what));
}

QCoro::Task<> awaitAndLogEscapes(QCoro::Task<> task, QString tag)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        logEscapedException(tag, QString::fromUtf8(error.what()));
    } catch (...) {
        logEscapedException(tag, QStringLiteral("unknown exception"));
    }
}

} // namespace quorvel::detail
