// The tray icon in a process of its own on a real X display (the tray test drives it): reads label states
// from standard input ("recording", "focus 12:34", "paused 3:05", "logo") and says when its popup opens.
#include "meetings/NotetakerSettingsStore.h"
#include "meetings/UpcomingMeetingService.h"
#include "menubar/MenuBarExtra.h"
#include "menubar/MenuBarWindowState.h"
#include "menubar/TrayHostAnswer.h"
#include "preferences/InMemoryPreferences.h"
#include "support/Clock.h"
#include "support/NotificationCenter.h"

#include <QtCore/QSocketNotifier>
#include <QtQml/QQmlApplicationEngine>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <iostream>
#include <string>

using namespace quorvel;

#include "app/QmlModulePlugins.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InMemoryPreferences preferences;
    NotetakerSettingsStore settings(preferences);
    UpcomingMeetingService meetings({.isAuthenticated = [] { return false; }}, settings, Clock::system(), NotificationCenter::shared());
    MenuBarWindowState state(meetings, Clock::system(), {});
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    TrayHostAnswer &host = TrayHostAnswer::shared();
    MenuBarExtra extra(engine, state, host);
    QObject::connect(&extra, &MenuBarExtra::popupShown, [] {
        std::printf("popup shown\n");
        std::fflush(stdout);
    });
    // Said once the watcher answered (or the bound passed), as the app learns it.
    const auto sayTray = [&host] {
        std::printf("tray %s\n", host.trayAvailable() ? "available" : "missing");
        std::fflush(stdout);
    };
    if (host.state() == TrayHostAnswer::State::asking)
        QObject::connect(&host, &TrayHostAnswer::known, sayTray);
    else
        sayTray();

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            return;
        }
        const QString command = QString::fromStdString(line);
        MenuBarLabel::Inputs inputs;
        if (command == u"recording")
            inputs.recording = true;
        else if (command.startsWith(u"focus "))
            inputs = {.focus = MenuBarLabel::FocusState::running, .focusRemainingText = command.mid(6)};
        else if (command.startsWith(u"paused "))
            inputs = {.focus = MenuBarLabel::FocusState::paused, .focusRemainingText = command.mid(7)};
        extra.setLabel(MenuBarLabel::from(inputs));
        std::printf("label %s\n", qPrintable(extra.label().tooltip));
        std::fflush(stdout);
    });
    return QApplication::exec();
}
