// The least a Qt Quick program does to show a window (a Window holding one Text): the yardstick
// AppStartToWindowBench holds the app's start against. Built here with the app's flags, its QML compiled ahead of
// time as the app's is, started the same way. With --with-fill its window also holds one flat fill.
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const bool withFill = QGuiApplication::arguments().contains(QStringLiteral("--with-fill"));
    QQmlApplicationEngine engine;
    engine.load(QUrl(withFill ? QStringLiteral("qrc:/BareQuickWindow/BareQuickWindowWithFill.qml")
                              : QStringLiteral("qrc:/BareQuickWindow/BareQuickWindow.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return QGuiApplication::exec();
}
