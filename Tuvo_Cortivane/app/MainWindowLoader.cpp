#include "MainWindowLoader.h"

#include "appearance/AppFonts.h"
#include "startup/GraphicsDriverAhead.h"
#include "support/Logger.h"

#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickWindow>

#include "app/QmlModulePlugins.h"

namespace quorvel {

QQuickWindow *loadMainWindow(QQmlApplicationEngine &engine)
{
    const QUrl main(QStringLiteral("qrc:/TuvoCortivane/app/Main.qml"));
    AppFonts::install();
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The type loader reads the window's QML (this thread answers what it asks of it) while a worker loads the
    // graphics driver and another matches the fonts the first texts name; the window is made from what was read
    // once all are done.
    QQmlComponent read(&engine);
    {
        const GraphicsDriverAhead driver;
        std::future<void> fonts = AppFonts::matchAhead();
        read.loadUrl(main);
        fonts.get();
    }
    engine.load(main);
    const auto roots = engine.rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
    if (!window)
        Logger(QStringLiteral("App")).error(u"❌", u"The main window could not be loaded.");
    return window;
}

} // namespace quorvel
