// A program of the app's shape for the walk's warnings: it installs its own message handler as the app's logger
// does, warns as a view that meets null while the first windows are made, before the event loop turns, and ends
// on the first turn. Its handler says each message on standard output.
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <cstdio>

namespace {

void ownHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::printf("own handler: %s\n", qPrintable(message));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    qInstallMessageHandler(ownHandler);
    qWarning("qrc:/Main.qml:12: TypeError: Cannot read property 'title' of null");
    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    return application.exec();
}
