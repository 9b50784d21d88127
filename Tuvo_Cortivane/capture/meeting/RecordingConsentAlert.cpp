/*
 * Asks for recording consent in a window of its own and turns the reply into a call of accept or
 * decline. presentRecordingConsentAlert() takes the engine stored at start-up and the main window
 * to present(), which wires a sheet model to the two callbacks. Without an engine or a window,
 * decline runs, so a caller waiting for an answer still gets one.
 */
#include "RecordingConsentAlert.h"

#include "RecordingConsentSheetModel.h"

#include "support/Logger.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#include <memory>

namespace quorvel {
namespace {

// Held as a QPointer, so an engine that has been destroyed reads as null and leads to the
// declining branch instead of a dangling pointer.
QPointer<QQmlEngine> &consentAlertEngine()
{
    static QPointer<QQmlEngine> engine;
    return engine;
}

// The application's main window: the first visible top-level Qt Quick window that is not a dialog.
QWindow *visibleMainWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && qobject_cast<QQuickWindow *>(window) && !(window->flags() & Qt::Dialog))
            return window;
    return nullptr;
}

} // namespace

QQuickWindow *RecordingConsentAlert::present(QQmlEngine &engine, QWindow *over, std::function<void()> accept,
                                             std::function<void()> decline)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/TuvoCortivane/Capture/meeting/RecordingConsentAlertWindow.qml")));
    auto *model = new RecordingConsentSheetModel;
    // The model's constructor binds it to the shared gate. Detaching it keeps the gate's flag from
    // touching this sheet.
    model->setGate(nullptr);
    model->presentAlone();
    QObject *created = component.createWithInitialProperties({{QStringLiteral("sheetModel"), QVariant::fromValue(model)}});
    auto *window = qobject_cast<QQuickWindow *>(created);
    if (!window) {
        Logger(QStringLiteral("RecordingConsent")).warning(u"⚠️", QStringLiteral("Couldn't show the consent alert: ") + component.errorString());
        // The cast also fails for a root object that isn't a window, so whatever was created is
        // deleted. The model has no parent yet and goes separately.
        delete created;
        delete model;
        if (decline)
            decline();
        return nullptr;
    }
    model->setParent(window);
    // One answer only: the first runs its action and closes the window.
    auto answered = std::make_shared<bool>(false);
    // This lambda is copied into three handlers, so the flag sits behind a shared pointer; a bool
    // captured by value would let each copy answer once.
    auto finish = [window, answered](const std::function<void()> &action) {
        if (*answered)
            return;
        *answered = true;
        // The flag must be set before this: closing hides the window, and the visibleChanged
        // handler then calls finish(decline). In the other order, accepting would run decline as
        // well.
        window->close();
        // Deferred because the running action is stored in a handler of the model, which the
        // window owns. An immediate delete would destroy the action before it is called.
        window->deleteLater();
        if (action)
            action();
    };
    model->onAcknowledge = [finish, accept] { finish(accept); };
    model->onCancel = [finish, decline] { finish(decline); };
    // Closing the window by its title bar is a "Not now".
    QObject::connect(window, &QWindow::visibleChanged, window, [window, finish, decline](bool visible) {
        if (!visible && window)
            finish(decline);
    });
    if (over)
        window->setTransientParent(over);
    window->show();
    window->raise();
    window->requestActivate();
    return window;
}

void setRecordingConsentAlertEngine(QQmlEngine *engine)
{
    consentAlertEngine() = engine;
}

void presentRecordingConsentAlert(std::function<void()> accept, std::function<void()> decline)
{
    QQmlEngine *engine = consentAlertEngine();
    if (!engine) {
        Logger(QStringLiteral("RecordingConsent")).warning(u"⚠️", QStringLiteral("No window engine for the consent alert; not recording"));
        if (decline)
            decline();
        return;
    }
    RecordingConsentAlert::present(*engine, visibleMainWindow(), std::move(accept), std::move(decline));
}

} // namespace quorvel
