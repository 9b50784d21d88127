#include "MainWindowLoader.h"

#include "appearance/AppFonts.h"
#include "support/Logger.h"

#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include "app/QmlModulePlugins.h"

namespace quorvel {

QQuickWindow *loadMainWindow(QQmlApplicationEngine &engine)
{
    AppFonts::install();
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/TuvoCortivane/app/Main.qml")));
    const auto roots = engine.rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
    if (!window)
        Logger(QStringLiteral("App")).error(u"❌", u"The main window could not be loaded.");
    return window;
}

} // namespace quorvel
