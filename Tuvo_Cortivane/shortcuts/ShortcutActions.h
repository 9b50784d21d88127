#pragma once

#include "GlobalShortcutName.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quorvel {

class GlobalShortcutRegistry;

// The system-wide shortcuts as commands a desktop can bind ("tuvo-cortivane --action dictate"): where no
// key grab or portal reaches the app, the desktop's own keyboard settings run the command, which hands the
// action to the running copy. Each name does what its shortcut does: main() hands "action NAME" over the
// single-instance socket before anything else (LinkHandover::handOverAction, never taking the lock), and
// the running copy's QuorvelMacApp::receiveFromOtherLaunch runs GlobalShortcutRegistry::activate, the
// handlers a key press runs. An unknown name prints the list (status 2); no running copy says so (1).
namespace ShortcutActions {

inline constexpr auto launchSwitch = u"--action";

struct Action
{
    QString name;
    GlobalShortcutName shortcut;
};

// Every action, in the order the settings list them.
const QList<Action> &all();
std::optional<GlobalShortcutName> parse(const QString &name);
QString nameOf(GlobalShortcutName shortcut);
// "dictate, polish, …" for messages.
QString nameList();

// "--action dictate": how a screen names the command where no key reaches the app.
QString switchText(GlobalShortcutName shortcut);
// A label that is such a command, not a key: a sentence says "Run" before it, not "Press".
bool isSwitchText(const QString &label);
// The command to bind, with the program's own path: `program --action <name>`.
QString command(const QString &program, GlobalShortcutName shortcut);
// The program the commands run: set once at start-up (an AppImage's image, not its mount); this
// process's own file until then.
QString program();
void setProgram(QString program);

// What a launch hands the running copy; a space keeps it apart from every link.
QByteArray message(GlobalShortcutName shortcut);
std::optional<GlobalShortcutName> fromMessage(const QString &message);

// In the running copy: does what the shortcut's key press does. False for a message that is no action.
bool dispatch(const QString &message, GlobalShortcutRegistry &registry);

} // namespace ShortcutActions

} // namespace quorvel
