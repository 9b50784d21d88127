// The app's clipboard copies on the display it is started on, driven line by line on its standard input over a
// manual clock: "copy <secret>", "take-back", "advance <seconds>"; each line is answered "done" once handled.
// Several commands joined by ";" run in one go, with no event handled in between.
// "--window" shows a window (a native Wayland client sets the clipboard only with input of its own):
// "keys" answers "done" once the window has had a key since the last "keys".
#include "settings/connectors/SecretClipboard.h"

#include "ManualClock.h"

#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QRasterWindow>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

class KeyWindow final : public QRasterWindow
{
public:
    int keys = 0;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white); }
    void keyPressEvent(QKeyEvent *) override { ++keys; }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    quorvel::test::ManualClock clock;
    quorvel::SecretClipboard copies(QGuiApplication::clipboard(), clock);
    KeyWindow window;
    if (app.arguments().contains(u"--window")) {
        window.resize(320, 200);
        window.show();
    }
    int keysSeen = 0;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            return;
        }
        const QString whole = QString::fromStdString(line);
        if (whole.contains(u';')) {
            for (const QString &command : whole.split(u';')) {
                if (command == u"take-back")
                    copies.takeBackSecret();
                else if (command.startsWith(u"advance "))
                    clock.advance(std::chrono::seconds(command.mid(8).toInt()));
            }
            std::cout << "done" << std::endl;
            return;
        }
        const QString &command = whole;
        if (command.startsWith(u"copy "))
            copies.copySecret(command.mid(5));
        else if (command == u"take-back")
            copies.takeBackSecret();
        else if (command.startsWith(u"advance "))
            clock.advance(std::chrono::seconds(command.mid(8).toInt()));
        else if (command == u"keys") {
            // Answered once a key arrived (the test types them meanwhile); unanswered otherwise.
            auto *poll = new QTimer(&app);
            QObject::connect(poll, &QTimer::timeout, &app, [&window, &keysSeen, poll] {
                if (window.keys == keysSeen)
                    return;
                keysSeen = window.keys;
                poll->deleteLater();
                std::cout << "done" << std::endl;
            });
            poll->start(10);
            return;
        }
        std::cout << "done" << std::endl;
    });
    return app.exec();
}
