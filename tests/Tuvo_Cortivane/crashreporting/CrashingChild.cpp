// A process that starts crash reporting like the app: "crash" then dies of SIGSEGV, "start" sends what an
// earlier run left and exits once every report was answered, "slow-start" keeps its user-interface thread busy
// for 3 s before the event loop runs (a long start-up) and ends a second after.
#include "CrashReportClient.h"
#include "CrashReporting.h"

#include "support/Logger.h"

#include <QtCore/QCoreApplication>

#include <QtCore/QTimer>

#include <chrono>
#include <csignal>
#include <thread>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    const QString mode = arguments[1];
    quorvel::CrashReportClient *client =
        quorvel::startCrashReporting({arguments[2], QStringLiteral("test"), QStringLiteral("1.2.3"), arguments[3]});
    if (!client)
        return 3;
    if (mode == u"crash") {
        quorvel::Logger(QStringLiteral("Child"))
            .info(u"📤", QStringLiteral("[app → backend] GET https://api.example.test/rest/v1/journal_entries?user_id=eq.secret&select=*"));
        std::raise(SIGSEGV);
        return 4;
    }
    if (mode == u"slow-start") {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        QTimer::singleShot(1000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    QObject::connect(client, &quorvel::CrashReportClient::allCrashReportsHandled, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return app.exec();
}
