#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class GlobalShortcutRegistry;
class VoiceCaptureCoordinator;

// The toolbar's record button: a voice note toggled through the capture coordinator, with its label,
// symbol, tint and help text by the coordinator's phase.
class RecordToolbarButtonState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(bool tintRed READ isRecording NOTIFY changed)
    Q_PROPERTY(QString helpText READ helpText NOTIFY changed)

public:
    // Over the shared coordinator and shortcuts.
    explicit RecordToolbarButtonState(QObject *parent = nullptr);
    RecordToolbarButtonState(VoiceCaptureCoordinator &voice, GlobalShortcutRegistry &shortcuts, QObject *parent = nullptr);

    bool isRecording() const;
    QString label() const;
    QString symbol() const;
    QString helpText() const;

    // No project and no folder: the coordinator decides what a press means in each phase.
    Q_INVOKABLE void press();

Q_SIGNALS:
    void changed();

private:
    VoiceCaptureCoordinator &m_voice;
    GlobalShortcutRegistry &m_shortcuts;
};

} // namespace quorvel
