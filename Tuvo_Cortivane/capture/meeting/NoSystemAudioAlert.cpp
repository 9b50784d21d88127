/*
 * Builds the alert and ties its life to its window. present() makes the alert first, hands it to
 * the QML dialog as a property, then lets the window own it. Both answers end in answered(), which
 * deletes the window and the alert with it.
 */
#include "NoSystemAudioAlert.h"

#include "ModuleWindow.h"
#include "SafeLinkOpener.h"

#include <QtQuick/QQuickWindow>

#include <utility>

namespace quorvel {

// Availability is asked of m_launcher because the parameter has been moved from by then. This
// relies on m_launcher being declared before m_offersSettings.
NoSystemAudioAlert::NoSystemAudioAlert(SoundSettingsLauncher launcher, QObject *parent)
    : QObject(parent)
    , m_launcher(std::move(launcher))
    , m_offersSettings(m_launcher.isAvailable())
{
}

QString NoSystemAudioAlert::title()
{
    return QStringLiteral("No system audio reached this recording");
}

QString NoSystemAudioAlert::text()
{
    return QStringLiteral(
        "Tuvo Cortivane records what this computer plays through the sound output in use. Open the sound settings, "
        "check that the call plays through that output and that it isn't muted, then start the recording again.\n\n"
        "Either way you can record a mic-only note right now: use Quick note in the tray window.");
}

QString NoSystemAudioAlert::settingsButton()
{
    return QStringLiteral("Open Sound Settings");
}

QString NoSystemAudioAlert::cancelButton()
{
    return QStringLiteral("Cancel");
}

QQuickWindow *NoSystemAudioAlert::present(QQmlEngine &engine, SoundSettingsLauncher launcher)
{
    auto *alert = new NoSystemAudioAlert(std::move(launcher));
    QQuickWindow *window = createModuleWindow(engine, QStringLiteral("Capture/meeting/NoSystemAudioAlertDialog.qml"),
                                              {{QStringLiteral("alert"), QVariant::fromValue(alert)}});
    if (!window) {
        // Nothing owns the alert yet, so it has to be freed by hand here.
        delete alert;
        return nullptr;
    }
    // From here on the window deletes the alert, so the failure branch above must stay ahead of
    // this line.
    alert->setParent(window);
    // Answered from a button of the window itself: leave the handler before the window goes.
    QObject::connect(alert, &NoSystemAudioAlert::answered, window, &QObject::deleteLater, Qt::QueuedConnection);
    presentInFront(window);
    return window;
}

void NoSystemAudioAlert::openSettings()
{
    // One answer per alert: a second click before the window is gone starts nothing.
    if (std::exchange(m_answered, true))
        return;
    // A failed launch is reported to the user, and the alert still counts as answered and closes.
    if (!m_launcher.launch())
        SafeLinkOpener::shared().sayNotOpened(SoundSettingsLauncher::notOpenedSentence);
    Q_EMIT answered();
}

void NoSystemAudioAlert::cancel()
{
    // Shares the flag with openSettings(), so whichever button comes first wins.
    if (std::exchange(m_answered, true))
        return;
    Q_EMIT answered();
}

} // namespace quorvel
