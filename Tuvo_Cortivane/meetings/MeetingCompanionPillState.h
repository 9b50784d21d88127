#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class CompanionCaptureReading;

// What the companion's pill shows of a meeting recording: a dot that is red only while recording and not
// paused, the state word, the elapsed time, and Stop & save only while recording.
class MeetingCompanionPillState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by MeetingCompanionPanelController")
    Q_PROPERTY(bool dotRed READ dotRed NOTIFY changed)
    Q_PROPERTY(QString stateWord READ stateWord NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(bool canStop READ canStop NOTIFY changed)

public:
    explicit MeetingCompanionPillState(QObject *coordinator, QObject *parent = nullptr);

    bool dotRed() const;
    QString stateWord() const;
    QString elapsedText() const;
    bool canStop() const;

    Q_INVOKABLE void stop();

Q_SIGNALS:
    void changed();

private:
    CompanionCaptureReading *m_capture;
};

} // namespace quorvel
