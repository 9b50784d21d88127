#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class QQmlEngine;

namespace quorvel {

// The one-time explanation before the first meeting recording: what is recorded and that nobody is
// told. Shown as its own window; the meeting start waits for its dismissal without a nested event loop.
class SystemAudioPrimer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by SystemAudioPrimer::present")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString continueButton READ continueButton CONSTANT)

public:
    using QObject::QObject;

    static QString title();
    static QString text();
    static QString continueButton();

    // Resolves once the user chose "Continue" or closed the window, or at once when it cannot be shown.
    // The engine must outlive the task.
    static QCoro::Task<void> present(QQmlEngine *engine);

    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void dismissed();
};

} // namespace quorvel
