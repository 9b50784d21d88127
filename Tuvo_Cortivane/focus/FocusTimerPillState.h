#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class FocusAudioService;
class FocusTimerService;
class GlobalShortcutRegistry;

// What the tray window's focus pill shows and does: it follows the focus timer and the focus sound at once
// and keeps nothing of its own. Help texts carry the shortcut the registry holds for the focus toggle.
class FocusTimerPillState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tray window's state makes the pill's state.")
    // "idle", "running", "paused", "completed".
    Q_PROPERTY(QString stateName READ stateName NOTIFY changed)
    Q_PROPERTY(QString iconName READ iconName NOTIFY changed)
    Q_PROPERTY(double discOpacity READ discOpacity NOTIFY changed)
    Q_PROPERTY(bool showsArc READ showsArc NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString primarySymbol READ primarySymbol NOTIFY changed)
    Q_PROPERTY(QString primaryTooltip READ primaryTooltip NOTIFY changed)
    Q_PROPERTY(bool showsStop READ showsStop NOTIFY changed)
    Q_PROPERTY(QString stopTooltip READ stopTooltip CONSTANT)
    // minutes, text, checked, enabled.
    Q_PROPERTY(QVariantList durationRows READ durationRows NOTIFY changed)
    // mode (raw value), text, checked.
    Q_PROPERTY(QVariantList musicRows READ musicRows NOTIFY changed)

public:
    FocusTimerPillState(FocusTimerService &timer, FocusAudioService &audio, GlobalShortcutRegistry &shortcuts,
                        QObject *parent = nullptr);

    QString stateName() const;
    QString iconName() const;
    double discOpacity() const;
    bool showsArc() const;
    double progress() const;
    QString title() const;
    QString status() const;
    QString primarySymbol() const;
    QString primaryTooltip() const;
    bool showsStop() const;
    static QString stopTooltip() { return QStringLiteral("Stop focus"); }
    QVariantList durationRows() const;
    QVariantList musicRows() const;

    // Start, pause or continue, as the state asks.
    Q_INVOKABLE void pressPrimary();
    Q_INVOKABLE void pressStop();
    Q_INVOKABLE void chooseDuration(int minutes);
    // The checked loop stops; any other starts (and "Off" stops).
    Q_INVOKABLE void chooseMusic(const QString &mode);

Q_SIGNALS:
    void changed();

private:
    // " (Super+Shift+T)", or nothing while the toggle has no shortcut.
    QString shortcutSuffix() const;

    FocusTimerService &m_timer;
    FocusAudioService &m_audio;
    GlobalShortcutRegistry &m_shortcuts;
};

} // namespace quorvel
