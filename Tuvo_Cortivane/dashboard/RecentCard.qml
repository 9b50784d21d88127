import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Onboarding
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
                        text: (ShortcutLabels.isCommand(card.emptyKeyText) ? "No entries yet. Run " : "No entries yet. Press ")
                              + card.emptyKeyText + " and say what's on your mind."
                        color: Palette.secondaryText
                    }
                }
            }
        }

        // The rows take the list keys: ↑/↓ one row, Page Up/Down and Home/End to the ends; Tab still stops at each.
        FocusScope {
            id: recentList
            objectName: "recentList"
            // The row that holds the keyboard; -1 while none does.
            property int currentIndex: -1
            visible: card.entries.length > 0
            width: content.width
            height: rows.height
            Keys.onPressed: event => {
                const target = ListKeyMove.target(event.key, event.modifiers, recentList.currentIndex,
                                                  recentRows.count, recentRows.count)
                const row = target >= 0 ? recentRows.itemAt(target) : null
                if (!row)
                    return
                row.button.forceActiveFocus(Qt.TabFocusReason)
                event.accepted = true
            }
            Column {
                id: rows
                width: parent.width
                // Kept rows: a note a step further on changes its row, not every row of the card.
                Repeater {
                    id: recentRows
                    model: KeptRows { rows: card.entries }
                    delegate: Column {
                        id: rowEntry
                        required property var modelData
                        required property int index
                        readonly property alias button: rowButton
                        width: content.width
                        ItemDelegate {
                            id: rowButton
                            objectName: "recentRow"
                            width: parent.width
                            padding: 0
                            onClicked: card.openEntry(rowEntry.modelData.id)
                            onActiveFocusChanged: {
                                if (activeFocus)
                                    recentList.currentIndex = rowEntry.index
                                else if (recentList.currentIndex === rowEntry.index)
                                    recentList.currentIndex = -1
                            }
                            background: Rectangle {
                                radius: 8
                                color: parent.hovered ? Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.05) : "transparent"
                                ListKeyRing { anchors.fill: parent; visible: rowButton.visualFocus }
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
}
