#pragma once

// The static plugins of the app's QML modules, each feature module's and the app's own. A program that loads
// the app's QML includes this in exactly one of its files (each include imports the plugins once more).
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(TuvoCortivaneProbingPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneAppearancePlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneComponentsPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivanePowerPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneEchoSpherePlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneSnapshotsPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneShellPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneSettingsPagesPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneDesktopTextPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneShortcutsPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneFocusPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneHoverPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneAiPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneFoldersPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivaneSearchPlugin)
Q_IMPORT_QML_PLUGIN(TuvoCortivanePlugin)
