// A program of the app's shape for the walk's wait check: its window's button waits for the milliseconds given as
// its argument in a loop of its own on the user-interface thread, as a dialog's exec or a wait for an answer does,
// with an item named "waiting" shown meanwhile.
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlContext>

namespace {

class Waiter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)

public:
    explicit Waiter(int ms)
        : m_ms(ms)
    {
    }
    bool waiting() const { return m_waiting; }

    Q_INVOKABLE void wait()
    {
        m_waiting = true;
        Q_EMIT waitingChanged();
        QEventLoop loop;
        QTimer::singleShot(m_ms, &loop, &QEventLoop::quit);
        loop.exec();
        m_waiting = false;
        Q_EMIT waitingChanged();
    }

Q_SIGNALS:
    void waitingChanged();

private:
    int m_ms;
    bool m_waiting = false;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    Waiter waiter(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0);
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("waiter"), &waiter);
    engine.loadData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\n"
                                      "Window { width: 300; height: 200; visible: true\n"
                                      "  Button { objectName: \"waitButton\"; text: \"Wait\"; onClicked: waiter.wait() }\n"
                                      "  Rectangle { objectName: \"waiting\"; y: 100; width: 20; height: 20; visible: waiter.waiting }\n"
                                      "}\n"));
    return application.exec();
}

#include "WalkNestedLoopChild.moc"
