// The least a Qt Quick program does to show a window (a Window holding one Text): the yardstick
// AppStartToWindowBench holds the app's start against. Built here with the app's flags, its QML compiled ahead of
// time as the app's is, started the same way.
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/BareQuickWindow/BareQuickWindow.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return QGuiApplication::exec();
}
