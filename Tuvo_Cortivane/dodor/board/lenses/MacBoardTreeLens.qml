import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The open board as an outline: theme groups (collapsed at first) with their notes and open tasks, then
// the open tasks of no note.
ScrollView {
    id: lens
    objectName: "macBoardTreeLens"
    required property MacBoardTreeLensState lensState
    property color tint: Palette.brand
    // The project's colour, deepened or lightened until a task's mark reads on the page.
    readonly property color ink: Palette.readableOn(tint, Palette.window)
    signal selectEntry(string entryId)
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    clip: true

    Connections {
        target: lens.lensState
        function onEntrySelected(entryId) { lens.selectEntry(entryId) }
    }

    ColumnLayout {
        id: outline
        width: lens.availableWidth - 28
        x: 14
        spacing: 5
        // ↑/↓ (and Page Up/Down, Home/End) move the keyboard through the groups and the notes shown in them;
        // Return opens a group or a note as a click does.
        Keys.onPressed: event => {
            const row = ListKeyMove.rowIn(outline, "treeLensRow", event.key, event.modifiers, lens.height)
            if (!row)
                return
            event.accepted = true
            row.forceActiveFocus(Qt.TabFocusReason)
            ScrollIntoView.reveal(lens.contentItem, row)
        }
        Item { implicitHeight: 9 }

        Repeater {
            model: KeptRows { rows: lens.lensState.groups }
            delegate: ColumnLayout {
                id: group
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 5

                AbstractButton {
                    id: groupHeader
                    objectName: "treeGroup_" + group.modelData.key
                    readonly property bool treeLensRow: true
                    Keys.onReturnPressed: groupHeader.clicked()
                    Keys.onEnterPressed: groupHeader.clicked()
                    Layout.fillWidth: true
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 9
                    bottomPadding: 9
                    onClicked: lens.lensState.toggleGroup(group.modelData.key)
                    background: Rectangle {
                        radius: 9
                        color: Qt.rgba(lens.tint.r, lens.tint.g, lens.tint.b, group.modelData.expanded ? 0.16 : 0.07)
                        ListKeyRing { anchors.fill: parent; radius: 9; visible: groupHeader.visualFocus }
                    }
                    contentItem: RowLayout {
                        id: header
                        spacing: 8
                        Symbol {
                            name: "chevron.right"
                            size: 11
                            color: Palette.secondaryText
                            rotation: group.modelData.expanded ? 90 : 0
                            Behavior on rotation { NumberAnimation { duration: 160; easing.type: Easing.InOutQuad } }
                        }
                        BoardGlyph { emoji: group.modelData.emoji; fallback: "tray.full"; size: 14 }
                        ColumnLayout {
                            spacing: 0
                            Layout.fillWidth: true
                            Text {
                                Layout.fillWidth: true
                                text: group.modelData.title
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: Palette.text
                                elide: Text.ElideRight
                            }
                            Text {
                                visible: group.modelData.contextLabel.length > 0
                                text: group.modelData.contextLabel
                                font.pixelSize: 11
                                color: Palette.secondaryText
                            }
                        }
                        Text {
                            objectName: "treeGroupCount"
                            text: String(group.modelData.count)
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Palette.secondaryText
                        }
                    }
                }

                Repeater {
                    model: KeptRows { rows: group.modelData.entries }
                    // The whole card opens its note.
                    delegate: AbstractButton {
                        id: note
                        required property var modelData
                        objectName: "treeNote_" + modelData.id
                        readonly property bool treeLensRow: true
                        Layout.fillWidth: true
                        Layout.leftMargin: 20
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 8
                        bottomPadding: 8
                        onClicked: lens.lensState.selectEntry(note.modelData.id)
                        Keys.onReturnPressed: note.clicked()
                        Keys.onEnterPressed: note.clicked()
                        background: Rectangle {
                            radius: 8
                            color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.04)
                            ListKeyRing { anchors.fill: parent; visible: note.visualFocus }
                        }
                        contentItem: ColumnLayout {
                            id: noteColumn
                            spacing: 4
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    Layout.fillWidth: true
                                    text: note.modelData.title
                                    font.pixelSize: 13
                                    color: Palette.text
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                                Text {
                                    visible: note.modelData.dateText.length > 0
                                    text: note.modelData.dateText
                                    font.pixelSize: 11
                                    color: Palette.secondaryText
                                }
                            }
                            Repeater {
                                model: KeptRows { rows: note.modelData.tasks }
                                delegate: RowLayout {
                                    required property string modelData
                                    spacing: 5
                                    Layout.fillWidth: true
                                    Symbol { name: "circle"; size: 8; color: lens.ink }
                                    Text {
                                        Layout.fillWidth: true
                                        text: parent.modelData
                                        font.pixelSize: 12
                                        color: Palette.secondaryText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Text {
            objectName: "standaloneTasksHeader"
            visible: lens.lensState.standaloneTasks.length > 0
            Layout.topMargin: 10
            Layout.leftMargin: 12
            text: "Standalone tasks"
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Palette.secondaryText
        }
        Repeater {
            model: KeptRows { rows: lens.lensState.standaloneTasks }
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 5
                Layout.bottomMargin: 5
                spacing: 5
                Symbol { name: "circle"; size: 8; color: lens.ink }
                Text {
                    Layout.fillWidth: true
                    text: parent.modelData.title
                    font.pixelSize: 13
                    color: Palette.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
        Item { implicitHeight: 9 }
    }
}
