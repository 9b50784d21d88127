#include "EchoSphereCapture.h"

#include "EchoSphereCaptureAnswer.h"
#include "EchoSphereRenderer.h"
#include "support/Clock.h"
#include "support/SignalWake.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

namespace quorvel {

namespace {

constexpr auto echoCaptureTimeout = std::chrono::seconds(1);

// Travels with the hook: a hook released unanswered (replaced, dropped) answers none.
struct EchoCaptureGuard
{
    QPointer<EchoCaptureAnswer> answer;
    ~EchoCaptureGuard()
    {
        if (answer)
            answer->answer(std::nullopt);
    }
};

// A named hook type, so a request taken back can be told from another capture's.
struct EchoCaptureHook
{
    std::shared_ptr<EchoCaptureGuard> guard;
    void operator()(std::optional<QImage> image) const
    {
        if (guard->answer)
            guard->answer->answer(std::move(image));
    }
};

} // namespace

QCoro::Task<std::optional<QImage>> EchoSphereCapture::image(QQuickItem *item, Clock &clock)
{
    const QPointer<EchoSphereRenderer> sphere = qobject_cast<EchoSphereRenderer *>(item);
    if (!sphere)
        co_return std::nullopt;

    EchoCaptureAnswer answer;
    auto guard = std::make_shared<EchoCaptureGuard>();
    guard->answer = &answer;
    const std::weak_ptr<EchoCaptureGuard> ours = guard;
    sphere->setCaptureNextFrame(EchoCaptureHook{std::move(guard)});

    const auto timeout = clock.singleShot(echoCaptureTimeout, [sphere, ours, &answer] {
        if (answer.isDone())
            return;
        // No frame came: take our request back; another capture's stays where it is.
        if (sphere) {
            EchoSphereRenderer::CaptureHook held = sphere->takeCaptureNextFrame();
            const EchoCaptureHook *hook = held ? held.target<EchoCaptureHook>() : nullptr;
            if (held && !(hook && hook->guard == ours.lock()))
                sphere->setCaptureNextFrame(std::move(held));
        }
        answer.answer(std::nullopt);
    });
    if (!answer.isDone())
        co_await SignalWake(&answer, &EchoCaptureAnswer::answered);
    co_return answer.image();
}

} // namespace quorvel
