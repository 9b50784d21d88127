#pragma once

#include "SoundSettingsLauncher.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QQuickWindow;

namespace quorvel {

// Explains a meeting into which no sound of this computer arrived, offers the sound settings (when a
// settings program is installed) and the mic-only way out. Shown as its own window; nothing waits for it.
class NoSystemAudioAlert : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by NoSystemAudioAlert::present")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString settingsButton READ settingsButton CONSTANT)
    Q_PROPERTY(QString cancelButton READ cancelButton CONSTANT)
    Q_PROPERTY(bool offersSettings READ offersSettings CONSTANT)

public:
    explicit NoSystemAudioAlert(SoundSettingsLauncher launcher, QObject *parent = nullptr);

    static QString title();
    static QString text();
    static QString settingsButton();
    static QString cancelButton();
    bool offersSettings() const { return m_offersSettings; }

    // Shows the alert in front and returns at once; the window goes away with the user's answer.
    // nullptr when it cannot be shown.
    static QQuickWindow *present(QQmlEngine &engine, SoundSettingsLauncher launcher);

    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void answered();

private:
    SoundSettingsLauncher m_launcher;
    bool m_offersSettings;
    bool m_answered = false;
};

} // namespace quorvel
