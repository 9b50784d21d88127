// The app's clipboard copies on the display it is started on, driven line by line on its standard input over a
// manual clock: "copy <secret>", "take-back", "advance <seconds>"; each line is answered "done" once handled.
#include "settings/connectors/SecretClipboard.h"

#include "ManualClock.h"

#include <QtCore/QSocketNotifier>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    quorvel::test::ManualClock clock;
    quorvel::SecretClipboard copies(QGuiApplication::clipboard(), clock);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            return;
        }
        const QString command = QString::fromStdString(line);
        if (command.startsWith(u"copy "))
            copies.copySecret(command.mid(5));
        else if (command == u"take-back")
            copies.takeBackSecret();
        else if (command.startsWith(u"advance "))
            clock.advance(std::chrono::seconds(command.mid(8).toInt()));
        std::cout << "done" << std::endl;
    });
    return app.exec();
}
