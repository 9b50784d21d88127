/*
 * Drives postOpenEntryRequest with a hand-advanced clock, stamps each observed notification with
 * the milliseconds since the start, and compares names, times and parsed requests with the
 * expected ones.
 */
#include "EntryOpenRequest.h"
#include "ManualClock.h"
#include "TaskRunner.h"
#include "support/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

TEST(EntryOpenRequestTest, ActionsFirstThenTheNoteTwiceAtPointFifteenAndPointEightFiveSeconds)
{
    test::ManualClock clock;
    NotificationCenter center;
    QObject context;
    QList<std::pair<qint64, QString>> posts;
    QList<EntryOpenRequest> requests;
    const QDateTime start = clock.now();
    // Observers are in place before the task is created, since the first post is expected at 0 ms;
    // both names feed one list, which keeps their relative order.
    for (const QString &name : {u"Quorvel.OpenActions"_s, u"Quorvel.OpenEntry"_s})
        center.addObserver(name, &context, [&](const Notification &notification) {
            posts.append({start.msecsTo(clock.now()), notification.name});
            if (const std::optional<EntryOpenRequest> request = EntryOpenRequest::from(notification))
                requests.append(*request);
        });

    const QUuid note = QUuid::fromString(u"8E1D7A0B-5C3E-4F7A-9B1D-2E6F8A9C0D1E"_s);
    const QUuid task = QUuid::fromString(u"0C5B2D7E-1A3F-4E6B-8D9C-7F1E2A3B4C5D"_s);
    QCoro::Task<> posting = postOpenEntryRequest(center, clock, note, task);
    clock.advance(149ms);
    // One millisecond short of the second post, only the actions notification may be out.
    EXPECT_EQ(posts.size(), 1);
    clock.advance(1ms);
    // 149 + 1 + 700 puts the clock at 850 ms, when the last post is due.
    clock.advance(700ms);
    test::runTask(std::move(posting));

    EXPECT_EQ(posts, (QList<std::pair<qint64, QString>>{
                         {0, u"Quorvel.OpenActions"_s}, {150, u"Quorvel.OpenEntry"_s}, {850, u"Quorvel.OpenEntry"_s}}));
    // Three posts give two requests: from() yields none for the actions notification.
    EXPECT_EQ(requests, (QList<EntryOpenRequest>{{note, task}, {note, task}}));

    // Without a task the request says so.
    requests.clear();
    QCoro::Task<> plain = postOpenEntryRequest(center, clock, note);
    clock.advance(1s);
    test::runTask(std::move(plain));
    // Stops the test on a wrong count, because the next line indexes the list.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].taskId, std::nullopt);
}

} // namespace
} // namespace quorvel
