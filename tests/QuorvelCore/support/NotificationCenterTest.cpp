/*
 * Exercises a notification center that calls registered handlers by name: what a handler receives,
 * how a sender filter, a removal by id and the death of a context object limit delivery, and what
 * removal during a post does. Posts from the center's own thread must have run their handlers by
 * the time post returns, so those tests read their counters straight away. The worker-thread test
 * has to turn the event loop first.
 */
#include "support/NotificationCenter.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using quorvel::Notification;
using quorvel::NotificationCenter;

TEST(NotificationCenterTest, DeliversByNameWithObjectAndUserInfo)
{
    NotificationCenter center;
    QObject context;
    QObject poster;
    QList<Notification> received;
    center.addObserver(QStringLiteral("JournalEntriesRefreshed"), &context,
                       [&](const Notification &n) { received.append(n); });

    center.post(QStringLiteral("JournalEntriesRefreshed"), &poster, {{QStringLiteral("count"), 3}});
    // Nobody observes this name, so the size of 1 below also shows that it reached no other
    // observer.
    center.post(QStringLiteral("SomethingElse"));

    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].object, &poster);
    EXPECT_EQ(received[0].userInfo.value(QStringLiteral("count")).toInt(), 3);
}

TEST(NotificationCenterTest, SenderFilterRemovalAndContextLifetime)
{
    NotificationCenter center;
    QObject wanted;
    QObject other;
    int filtered = 0, removed = 0, scoped = 0;
    const QString name = QStringLiteral("QuorvelCore.taskChanged");

    center.addObserver(name, nullptr, [&](const Notification &) { ++filtered; }, &wanted);
    const auto id = center.addObserver(name, nullptr, [&](const Notification &) { ++removed; });
    auto *context = new QObject;
    center.addObserver(name, context, [&](const Notification &) { ++scoped; });

    center.post(name, &other);
    center.post(name, &wanted);
    center.removeObserver(id);
    delete context;
    center.post(name, &wanted);

    // Of the three posts, the filtered observer misses the first, sent by other; the two that end
    // midway miss the last. The one observer left shows that deleting the context also dropped its
    // registration.
    EXPECT_EQ(filtered, 2);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(scoped, 2);
    EXPECT_EQ(center.observerCount(), 1);
}

TEST(NotificationCenterTest, ObserverMayRemoveItselfOrAnotherWhileBeingNotified)
{
    NotificationCenter center;
    QObject context;
    int first = 0, second = 0;
    // Both ids are captured by reference, because neither is known when the first handler is
    // created; they are set before any post.
    NotificationCenter::ObserverId secondId = 0;
    NotificationCenter::ObserverId firstId = 0;
    firstId = center.addObserver(QStringLiteral("n"), &context, [&](const Notification &) {
        ++first;
        center.removeObserver(firstId);
        center.removeObserver(secondId);
    });
    secondId = center.addObserver(QStringLiteral("n"), &context, [&](const Notification &) { ++second; });
    center.post(QStringLiteral("n"));
    center.post(QStringLiteral("n"));
    EXPECT_EQ(first, 1);
    // Zero, not one: a removal takes effect within the post under way.
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenterTest, PostFromAnotherThreadIsDeliveredOnTheCentresThread)
{
    NotificationCenter center;
    QObject context;
    QThread *deliveredOn = nullptr;
    bool delivered = false;
    center.addObserver(QStringLiteral("fromWorker"), &context, [&](const Notification &) {
        deliveredOn = QThread::currentThread();
        delivered = true;
    });

    std::unique_ptr<QThread> worker(QThread::create([&] { center.post(QStringLiteral("fromWorker")); }));
    worker->start();
    // Joining the worker turns no event loop here, so the handler cannot have run yet.
    worker->wait();
    EXPECT_FALSE(delivered) << "a cross-thread post waits for the main loop";
    EXPECT_TRUE(quorvel::test::waitUntil([&] { return delivered; }, 5000));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}
