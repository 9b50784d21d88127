/*
 * Puts a fuzz input on disk for readers that take a path, and gives them a clock that stands
 * still, sleeps without waiting and never calls a timer's callback.
 */
#include "FuzzSupport.h"

#include <QtCore/QFile>

namespace quorvel::fuzz {

void writeFile(const QString &path, const QByteArray &contents)
{
    // Closed and flushed on return, so a reader can open the path straight away.
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(contents) == contents.size());
}

QDateTime FixedClock::now() const
{
    return QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
}

QCoro::Task<> FixedClock::sleep(Duration)
{
    co_return;
}

std::unique_ptr<ClockTimer> FixedClock::singleShot(Duration, std::function<void()>)
{
    // The callback is dropped and the caller gets a null timer.
    return nullptr;
}

std::unique_ptr<ClockTimer> FixedClock::repeating(Duration, std::function<void()>)
{
    return nullptr;
}

} // namespace quorvel::fuzz
