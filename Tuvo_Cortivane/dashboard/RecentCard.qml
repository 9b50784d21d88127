import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Recorder
import QtQuick
import QtQuick.Controls

// The five newest notes; a click opens the notes list at the note. Recordings still waiting on this
// computer come first.
Item {
    id: card
    objectName: "recentCard"
    property var entries: []
    property string emptyKeyText: "—"
    required property LiveCaptureState liveCapture
    signal openAll()
    signal openEntry(string entryId)
    signal openProject(string projectId)

    implicitHeight: content.implicitHeight + 40

    CardSurface { anchors.fill: parent }

    Column {
        id: content
        x: 20
        y: 20
        width: card.width - 40
        spacing: 14

        DashboardCardHeader {
            width: content.width
            title: "Recent"
            buttonName: "recentOpenAll"
            buttonText: "Open all"
            onButtonClicked: card.openAll()
        }

        PendingCapturesSection { width: content.width; captures: PendingCapturesModel {} }

        LiveCaptureSlot {
            width: content.width
            voice: card.liveCapture
            hasEntries: card.entries.length > 0
        }

        // No notes: the empty state, gone at once while a capture runs.
        Loader {
            active: card.entries.length === 0
            visible: active && item !== null && item.active
            sourceComponent: HiddenWhileCapturing {
                voice: card.liveCapture
                content: Row {
                    objectName: "recentEmptyState"
                    topPadding: 6
                    bottomPadding: 6
                    spacing: 12
                    Symbol { name: "bubble.left"; size: 20; color: Palette.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        width: card.width - 40 - 32
                        wrapMode: Text.Wrap
                        text: "No entries yet. Press " + card.emptyKeyText + " and say what's on your mind."
                        color: Palette.secondaryText
                    }
                }
            }
        }

        Column {
            objectName: "recentList"
            visible: card.entries.length > 0
            width: content.width
            Repeater {
                model: card.entries
                delegate: Column {
                    id: rowEntry
                    required property var modelData
                    required property int index
                    width: content.width
                    ItemDelegate {
                        objectName: "recentRow"
                        width: parent.width
                        padding: 0
                        onClicked: card.openEntry(rowEntry.modelData.id)
                        background: Rectangle {
                            radius: 8
                            color: parent.hovered ? Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.05) : "transparent"
                        }
                        contentItem: ChatPreviewRow {
                            entry: rowEntry.modelData
                            onOpenProject: projectId => card.openProject(projectId)
                        }
                    }
                    Rectangle {
                        visible: rowEntry.index < card.entries.length - 1
                        x: 50
                        width: parent.width - 50
                        height: 1
                        color: Palette.separator
                    }
                }
            }
        }
    }
}
