/*
 * Shows the explanation and suspends the calling coroutine until dismissed() fires. present()
 * keeps both the primer and its window in its own frame, so they are destroyed when it finishes.
 */
#include "SystemAudioPrimer.h"

#include "ModuleWindow.h"
#include "support/SignalWake.h"

#include <QtQuick/QQuickWindow>

#include <memory>

namespace quorvel {

QString SystemAudioPrimer::title()
{
    return QStringLiteral("Record meetings on this computer");
}

QString SystemAudioPrimer::text()
{
    return QStringLiteral("To capture the other side of the call, Tuvo Cortivane records what this computer plays, "
                          "together with your microphone. The meeting is recorded locally — nothing joins the call "
                          "and nobody is notified.");
}

QString SystemAudioPrimer::continueButton()
{
    return QStringLiteral("Continue");
}

void SystemAudioPrimer::dismiss()
{
    Q_EMIT dismissed();
}

QCoro::Task<void> SystemAudioPrimer::present(QQmlEngine *engine)
{
    // Without an engine the task finishes at once, and the meeting start goes on without the
    // explanation.
    if (!engine)
        co_return;
    auto primer = std::make_unique<SystemAudioPrimer>();
    // Declared after the primer so that it is destroyed first; the dialog's QML then never
    // outlives the object it is bound to.
    std::unique_ptr<QQuickWindow> window(createModuleWindow(
        *engine, QStringLiteral("Capture/meeting/SystemAudioPrimerDialog.qml"), {{QStringLiteral("primer"), QVariant::fromValue(primer.get())}}));
    // A window that cannot be built must not hold the meeting back.
    if (!window)
        co_return;
    presentInFront(window.get());
    co_await SignalWake(primer.get(), &SystemAudioPrimer::dismissed);
}

} // namespace quorvel
