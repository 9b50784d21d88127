#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

class DetectedCallCoordinator;

// What the detected-call card shows of its coordinator, and the card's controls. The card never closes
// itself: the coordinator does.
class DetectedCallCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the detected-call panel")
    // "prompt", "callEnded", or empty when no card is up.
    Q_PROPERTY(QString flavor READ flavor NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString appName READ appName NOTIFY changed)
    Q_PROPERTY(QString releasedText READ releasedText NOTIFY changed)
    Q_PROPERTY(QString stopAskingText READ stopAskingText NOTIFY changed)
    Q_PROPERTY(QString badgeSymbol READ badgeSymbol NOTIFY changed)
    Q_PROPERTY(QColor badgeColor READ badgeColor NOTIFY changed)
    // The installed program's icon as an image address; empty when the badge stands in for it.
    Q_PROPERTY(QString iconSource READ iconSource NOTIFY changed)

public:
    DetectedCallCardState(DetectedCallCoordinator &coordinator, std::function<void()> openSettings,
                          QObject *parent = nullptr);

    QString flavor() const;
    // The meeting's title when one was matched, else a question naming the program.
    QString title() const;
    QString appName() const;
    QString releasedText() const;
    QString stopAskingText() const;
    QString badgeSymbol() const;
    QColor badgeColor() const;
    QString iconSource() const;

    Q_INVOKABLE void record();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void disableApp();
    // The card stays up.
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void stopAndSave();
    // The recording goes on and the policy is not told.
    Q_INVOKABLE void keepRecording();

Q_SIGNALS:
    void changed();

private:
    DetectedCallCoordinator &m_coordinator;
    std::function<void()> m_openSettings;
};

} // namespace quorvel
