import TuvoCortivane
import TuvoCortivane.MenuBar
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The main window's application menu: About, Settings, then the update check, voice recording and the
// notetaker, and Quit last (the only way out on a desktop without a tray). Without a tray the tray window's
// island commands sit before Quit, calling that window's own state. There is no New Window command.
MenuBar {
    id: bar
    readonly property MenuBarWindowState trayCommands: !QuorvelMacApp.trayAvailable ? QuorvelMacApp.menuBarWindow : null
    // As the tray window's footer: the toggle while signed in or while the island shows, the reset while it shows.
    readonly property bool offersIsland: trayCommands !== null && (trayCommands.islandVisible || trayCommands.signedIn)

    Menu {
        id: appMenu
        objectName: "appMenu"
        title: "Tuvo Cortivane"
        // Items show their keys (the window's Shortcut items answer them, so they work with the menu closed)
        // and read as disabled in the app palette's tertiary colour.
        delegate: MenuItem {
            id: menuItem
            objectName: action ? action.objectName + "Item" : ""
            // An action with `shown` false takes no room (it is disabled too, so the keys pass over it).
            visible: !action || action.shown !== false
            height: visible ? implicitHeight : 0
            contentItem: RowLayout {
                spacing: 24
                Label {
                    objectName: "menuItemText"
                    Layout.fillWidth: true
                    text: menuItem.text
                    color: !menuItem.enabled ? Palette.tertiaryText : menuItem.highlighted ? menuItem.palette.highlightedText : Palette.text
                }
                Label {
                    objectName: "menuItemKeys"
                    visible: text.length > 0
                    text: menuItem.action && menuItem.action.keys ? menuItem.action.keys : ""
                    color: !menuItem.enabled ? Palette.tertiaryText : menuItem.highlighted ? menuItem.palette.highlightedText : Palette.secondaryText
                }
            }
        }
        // Closed (Escape, a choice, a click away), its title goes back to rest: the bar keeps the title it opened
        // highlighted while the pointer stays on it, which then reads as still open.
        onClosed: {
            for (let index = 0; index < bar.count; ++index) {
                const title = bar.itemAt(index)
                if (title && !(title.menu && title.menu.opened))
                    title.highlighted = false
            }
        }
        // Its rows are made when it first opens, not with the window: the window's first frame does not wait
        // for them.
        onAboutToShow: {
            if (count > 0)
                return
            for (let index = 0; index < bar.rows.length; ++index) {
                const row = bar.rows[index]
                if (row.createObject)
                    addItem(row.createObject(appMenu))
                else
                    addAction(row)
            }
        }
    }

    // The menu's rows in order: its actions, and a component for each separator.
    readonly property list<QtObject> rows: [
        Action {
            objectName: "aboutAction"
            text: "About Tuvo Cortivane"
            onTriggered: QuorvelMacApp.showAbout()
        },
        Action {
            objectName: "settingsAction"
            text: "Settings…"
            property string keys: "Ctrl+,"
            onTriggered: QuorvelMacApp.openSettings()
        },
        Component { MenuSeparator {} },
        Action {
            objectName: "checkForUpdatesAction"
            text: "Check for Updates…"
            enabled: QuorvelMacApp.canCheckForUpdates
            onTriggered: QuorvelMacApp.checkForUpdates()
        },
        Component { MenuSeparator {} },
        Action {
            objectName: "voiceRecordingAction"
            text: QuorvelMacApp.recordingMenuTitle
            onTriggered: QuorvelMacApp.toggleVoiceRecording()
        },
        Action {
            objectName: "sendNotetakerAction"
            text: "Send Notetaker to Meeting…"
            onTriggered: QuorvelMacApp.sendNotetaker()
        },
        Component { MenuSeparator {} },
        Action {
            objectName: "islandToggleAction"
            readonly property bool shown: bar.offersIsland
            text: bar.trayCommands && bar.trayCommands.islandVisible ? "Hide widget" : "Show widget"
            enabled: shown
            onTriggered: bar.trayCommands.toggleIsland()
        },
        Action {
            objectName: "resetIslandAction"
            readonly property bool shown: bar.trayCommands !== null && bar.trayCommands.islandVisible
            text: "Reset position"
            enabled: shown
            onTriggered: bar.trayCommands.resetIslandPosition()
        },
        Component {
            MenuSeparator {
                visible: bar.offersIsland
                height: visible ? implicitHeight : 0
            }
        },
        Action {
            objectName: "quitAction"
            text: "Quit Tuvo Cortivane"
            property string keys: "Ctrl+Q"
            onTriggered: QuorvelMacApp.quit()
        }
    ]
}
