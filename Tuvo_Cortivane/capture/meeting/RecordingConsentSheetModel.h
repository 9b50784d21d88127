#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

class RecordingConsentGate;

// State of the consent sheet a host shows while the gate has no presenter and raises its
// `isPresenting` flag: the texts, whether to show, and the two answers (to the shared gate unless
// another gate or other answers are set).
class RecordingConsentSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QString acknowledgeButton READ acknowledgeButton CONSTANT)
    Q_PROPERTY(QString cancelButton READ cancelButton CONSTANT)
    Q_PROPERTY(bool presenting READ presenting NOTIFY presentingChanged)

public:
    explicit RecordingConsentSheetModel(QObject *parent = nullptr);

    QString title() const;
    QString body() const;
    QString acknowledgeButton() const;
    QString cancelButton() const;
    bool presenting() const;

    void setGate(RecordingConsentGate *gate);
    // Shown whatever the gate's flag says: the sheet is the content of the consent alert's own window.
    void presentAlone();
    std::function<void()> onAcknowledge;
    std::function<void()> onCancel;

    Q_INVOKABLE void acknowledge();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void presentingChanged();

private:
    QPointer<RecordingConsentGate> m_gate;
    QMetaObject::Connection m_connection;
    bool m_alone = false;
};

} // namespace quorvel
