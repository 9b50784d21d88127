import TuvoCortivane.MainWindow
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Focus
import TuvoCortivane.ReadAloud
import TuvoCortivane.Calls
import TuvoCortivane.Dashboard
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The detail column's toolbar: the page's own menus at the leading end; search, call, read aloud,
// notifications, focus, notetaker and record at the trailing end.
Rectangle {
    id: toolbar
    objectName: "mainToolbar"
    required property RootViewState rootState
    required property MainToolbarState toolbarState
    required property RecordToolbarButtonState recordState
    color: Palette.window
    implicitHeight: 44
    readonly property Item pageSlot: pageItems

    Row {
        id: pageItems
        objectName: "toolbarPageSlot"
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
    }

    RowLayout {
        objectName: "mainToolbarItems"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        ToolbarItem {
            objectName: "toolbarSearch"
            visible: toolbar.rootState.hasSearchItem
            title: "Search"
            symbol: "magnifyingglass"
            help: "Search all entries (Ctrl+K)"
            onClicked: toolbar.rootState.openSearchPalette()
            Shortcut {
                enabled: toolbar.rootState.hasSearchItem
                sequence: "Ctrl+K"
                onActivated: toolbar.rootState.openSearchPalette()
            }
        }
        TuvoCallToolbarButton {}
        ToolbarItem {
            objectName: "toolbarReadAloud"
            title: "Read Aloud"
            symbol: "speaker.wave.2.fill"
            help: ReadAloudCoordinator.hintText
            // Not left showing under the panel the button opened.
            ToolTip.visible: hovered && ReadAloudCoordinator.phaseName === "idle"
            onClicked: ReadAloudCoordinator.begin(true)
            ReadAloudToolbarAnchor { anchors.fill: parent }
        }
        NotificationsBell { bellState: NotificationsBellState {} }
        ToolbarItem {
            objectName: "toolbarFocus"
            title: toolbar.toolbarState.focusTitle
            symbol: toolbar.toolbarState.focusSymbol
            help: toolbar.toolbarState.focusHelp
            tint: Palette.accent
            onClicked: toolbar.toolbarState.pressFocus()
        }
        // Without a tray nothing else shows the focus pill: its length, sound and stop are offered here.
        ToolbarItem {
            id: focusOptions
            objectName: "toolbarFocusOptions"
            readonly property FocusTimerPillState pill: !TrayPresence.trayAvailable ? TrayPresence.focusPill : null
            visible: pill !== null
            title: "Focus options"
            symbol: "chevron.down"
            symbolSize: 14
            help: "Focus length, sound and stop"
            implicitWidth: 20
            menu: focusMenu.item
            onClicked: if (focusMenu.item) focusMenu.item.open()
            Loader {
                id: focusMenu
                active: focusOptions.pill !== null
                sourceComponent: FocusOptionsMenu {
                    objectName: "toolbarFocusMenu"
                    pill: focusOptions.pill
                    offersStop: true
                    parent: focusOptions
                    y: focusOptions.height
                }
            }
        }
        ToolbarItem {
            objectName: "toolbarNotetaker"
            visible: toolbar.toolbarState.hasNotetaker
            title: "Send Notetaker"
            symbol: "video.fill"
            help: toolbar.toolbarState.notetakerHelp
            tint: Palette.accent
            onClicked: toolbar.rootState.showSendNotetaker = true
            Rectangle {
                objectName: "toolbarNotetakerBadge"
                visible: toolbar.toolbarState.hasImminentMeeting
                width: 7
                height: 7
                radius: 3.5
                color: Palette.brand
                border.width: 1
                border.color: Qt.rgba(Palette.onFill.r, Palette.onFill.g, Palette.onFill.b, 0.9)
                x: parent.width - width - 6 + 4
                y: 5 - 3
            }
        }
        RecordToolbarButton { buttonState: toolbar.recordState }
    }
}
