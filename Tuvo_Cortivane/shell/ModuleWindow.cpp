/*
 * Builds windows from the module's QML resources and brings windows to the front; creation does
 * not present them, so a caller does both in turn.
 */
#include "ModuleWindow.h"

#include "support/Logger.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

namespace quorvel {

QQuickWindow *createModuleWindow(QQmlEngine &engine, const QString &file, const QVariantMap &properties)
{
    // The module's types resolve through its qmldir in the resources.
    if (!engine.importPathList().contains(QStringLiteral("qrc:/")))
        engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/TuvoCortivane/") + file));
    // A root that is not a QQuickWindow also ends as nullptr: the cast fails and the object is
    // deleted, which does nothing when none was created.
    QObject *object = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        delete object;
        Logger(QStringLiteral("App")).error(u"❌", QStringLiteral("%1 could not be loaded: %2").arg(file, component.errorString()));
        return nullptr;
    }
    // Keeps the QML garbage collector from destroying a window the C++ caller still holds.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    return window;
}

void presentInFront(QQuickWindow *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace quorvel
