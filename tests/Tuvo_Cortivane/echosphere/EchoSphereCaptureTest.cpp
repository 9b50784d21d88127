/*
 * Checks how a picture of the voice sphere is requested, answered and given up. A capture leaves a
 * hook in the sphere, which a frame takes and calls with its image; here the tests play the frame
 * themselves, and a manual clock plays the timeout. Each run starts its capture in the background
 * and keeps the answer, so several requests can overlap on one sphere.
 */
#include "EchoSphereCapture.h"
#include "EchoSphereRenderer.h"

#include "ManualClock.h"
#include "TaskRunner.h"
#include "EventWait.h"

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace quorvel {
namespace {

// Keeps what a background capture answered.
QCoro::Task<> keepEchoCapture(QQuickItem *item, Clock &clock, std::shared_ptr<std::optional<std::optional<QImage>>> into)
{
    // The outer optional is filled once the capture has answered; the inner one is empty when the
    // answer is no picture.
    into->emplace(co_await EchoSphereCapture::image(item, clock));
}

struct EchoCaptureRun
{
    // Shared with the coroutine, which writes into it after suspension, and declared before the
    // task because the task's initialiser passes it on.
    std::shared_ptr<std::optional<std::optional<QImage>>> answer = std::make_shared<std::optional<std::optional<QImage>>>();
    QCoro::Task<> task;
    EchoCaptureRun(QQuickItem *item, Clock &clock)
        : task(keepEchoCapture(item, clock, answer))
    {
    }
    bool waitAnswered() { return test::waitUntil([this] { return answer->has_value(); }, 10000); }
};

TEST(EchoSphereCaptureTest, AnOrdinaryItemGetsNoneAtOnce)
{
    test::ManualClock clock;
    QQuickItem plain;
    EchoCaptureRun run(&plain, clock);
    // Checked without waiting: the answer must be there when the constructor returns, with no
    // timer left on the clock.
    ASSERT_TRUE(run.answer->has_value());
    EXPECT_FALSE(run.answer->value().has_value());
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(EchoSphereCaptureTest, ASphereThatNeverDrawsAnswersNoneAfterASecondAndKeepsNoRequest)
{
    test::ManualClock clock;
    EchoSphereRenderer sphere;
    EchoCaptureRun run(&sphere, clock);
    clock.advance(999ms);
    QCoreApplication::processEvents();
    // Deferred deletions are sent separately because processEvents leaves them out; an answer that
    // came too early would show up by now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(run.answer->has_value());
    clock.advance(1ms);
    ASSERT_TRUE(run.waitAnswered());
    EXPECT_FALSE(run.answer->value().has_value());
    // The timeout must also remove the hook, or a later frame would make a picture nobody waits
    // for.
    EXPECT_FALSE(sphere.takeCaptureNextFrame());
}

TEST(EchoSphereCaptureTest, ASecondCaptureReplacesTheFirstWhichAnswersNone)
{
    test::ManualClock clock;
    EchoSphereRenderer sphere;
    EchoCaptureRun first(&sphere, clock);
    EchoCaptureRun second(&sphere, clock);
    // The clock has not moved, so the first answer comes from being replaced and not from its
    // timeout.
    ASSERT_TRUE(first.waitAnswered());
    EXPECT_FALSE(first.answer->value().has_value());
    EXPECT_FALSE(second.answer->has_value());

    // The frame hands the second request its picture; the first one's timeout leaves it alone.
    EchoSphereRenderer::CaptureHook held = sphere.takeCaptureNextFrame();
    ASSERT_TRUE(held);
    QImage frame(4, 4, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::magenta);
    held(frame);
    ASSERT_TRUE(second.waitAnswered());
    ASSERT_TRUE(second.answer->value().has_value());
    EXPECT_EQ(second.answer->value()->pixelColor(1, 1), QColor(Qt::magenta));

    // A frame took the third request and its read-back is slow; a fourth capture is installed meanwhile.
    // The third one's timeout answers none and leaves the fourth one's request in place.
    EchoCaptureRun third(&sphere, clock);
    // Taking the hook empties the sphere's slot, so the fourth capture finds no request to replace
    // and the third stays open.
    EchoSphereRenderer::CaptureHook readingBack = sphere.takeCaptureNextFrame();
    clock.advance(500ms);
    EchoCaptureRun fourth(&sphere, clock);
    // The third capture is now 1000 ms old and expires; the fourth, begun 500 ms later, is half
    // way.
    clock.advance(500ms);
    ASSERT_TRUE(third.waitAnswered());
    EXPECT_FALSE(third.answer->value().has_value());
    readingBack(frame); // too late: ignored
    EXPECT_FALSE(third.answer->value().has_value());
    EXPECT_FALSE(fourth.answer->has_value());
    // The hook taken here is dropped without being called. The clock stands still, 500 ms short of
    // the fourth one's timeout, yet the capture must still be answered and not hang.
    EXPECT_TRUE(sphere.takeCaptureNextFrame());
    ASSERT_TRUE(fourth.waitAnswered());
}

} // namespace
} // namespace quorvel
