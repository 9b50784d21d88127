import TuvoCortivane.Demo
import TuvoCortivane.Appearance
import TuvoCortivane.Shell
import TuvoCortivane.Notes
import TuvoCortivane.Dashboard
import QtQuick
import QtQuick.Controls

// The failed notes side by side as the notes list and the dashboard's recent card draw them.
Window {
    id: root
    objectName: "failed-rows"
    title: "Failed notes: rows"
    width: 820
    height: 660
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint | Qt.WindowCloseButtonHint | Qt.WindowMaximizeButtonHint
    color: Palette.window
    property FailedNotesGallery gallery: null

    WindowQuitShortcut {
        objectName: "demoQuitShortcut"
    }

    Row {
        x: 24
        y: 24
        spacing: 28

        Column {
            objectName: "failedListColumn"
            width: 340
            Label {
                text: qsTr("Notes list")
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Palette.text
                bottomPadding: 10
            }
            Repeater {
                model: root.gallery ? root.gallery.listRows : []
                Column {
                    required property var modelData
                    width: 340
                    EntryListRow {
                        x: 8
                        width: 340 - 16
                        rowState: parent.modelData
                    }
                    Rectangle { width: 340; height: 1; color: Palette.separator }
                }
            }
        }

        Column {
            objectName: "failedRecentColumn"
            width: 400
            Label {
                text: qsTr("Dashboard · Recent")
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Palette.text
                bottomPadding: 10
            }
            Repeater {
                model: root.gallery ? root.gallery.recentRows : []
                Column {
                    required property var modelData
                    width: 400
                    ChatPreviewRow {
                        width: 400
                        entry: parent.modelData
                    }
                    Rectangle { x: 50; width: 400 - 50; height: 1; color: Palette.separator }
                }
            }
        }
    }
}
