#include "appearance/AppAppearance.h"
#include "capture/RecordingConsentAlert.h"
#include "gateway/BackendSettings.h"
#include "preferences/SettingsPreferences.h"
#include "shell/AppConfiguration.h"
#include "shell/MainWindowActivator.h"
#include "shell/MainWindowLoader.h"
#include "startup/StartupSequence.h"
#include "support/Logger.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tuvo Cortivane"));
    QGuiApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tuvo-cortivane"));

    quorvel::AppConfiguration configuration(quorvel::BackendSettings::loadDefault());
    if (!configuration.backendConfigured())
        quorvel::Logger(QStringLiteral("App")).warning(u"⚠️", configuration.backendProblem());

    // Everything the app starts, in its fixed order, on this (the user-interface) thread and before any
    // window; the trace of its steps is the "quorvel.startup" debug category.
    quorvel::StartupSequence startup(QCoreApplication::arguments());
    startup.run();

    QQmlApplicationEngine engine;
    quorvel::setRecordingConsentAlertEngine(&engine);
    if (!quorvel::loadMainWindow(engine))
        return 1;
    // The stored appearance and "--appearance", then the main window in front when a route switch asks for it.
    quorvel::MainWindowActivator::shared().launchHook(QGuiApplication::arguments(),
                                                      quorvel::SettingsPreferences::standard(),
                                                      quorvel::AppAppearance::shared(),
                                                      [&engine] { quorvel::loadMainWindow(engine); });
    return QGuiApplication::exec();
}
