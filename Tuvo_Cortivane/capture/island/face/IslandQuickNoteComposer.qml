import TuvoCortivane.Appearance
import TuvoCortivane.Capture
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The quick-note composer under the island: a 160 px editor on a rounded field, the keys hint or the
// failed save's message, Cancel (Escape) and Save (Ctrl+Return). Plain Return makes a new line.
Item {
    id: composer
    required property IslandQuickNoteComposerState composerState
    implicitWidth: composerState.composerWidth
    implicitHeight: column.implicitHeight + 8 + 10

    Column {
        id: column
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 8

        Rectangle {
            width: parent.width
            height: 160 + 16
            radius: 12
            color: IslandPalette.primaryAt(0.06)
            border.width: 0.5
            border.color: IslandPalette.primaryAt(0.08)

            ScrollView {
                anchors.fill: parent
                anchors.margins: 8
                TextArea {
                    id: field
                    objectName: "islandQuickNoteField"
                    // Tab goes on to the next control, as from every field of a form.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    text: composer.composerState.noteText
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 13
                    color: IslandPalette.primary
                    background: null
                    padding: 0
                    Accessible.name: "Quick note"
                    onTextChanged: if (text !== composer.composerState.noteText) composer.composerState.noteText = text
                    onActiveFocusChanged: if (!activeFocus && composer.composerState.fieldFocused) composer.composerState.fieldFocused = false
                    Keys.onPressed: (event) => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
                            composer.composerState.save()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Escape) {
                            composer.composerState.cancel()
                            event.accepted = true
                        }
                    }
                    Connections {
                        target: composer.composerState
                        function onChanged() {
                            if (composer.composerState.fieldFocused && !field.activeFocus)
                                field.forceActiveFocus()
                        }
                    }
                    Component.onCompleted: if (composer.composerState.fieldFocused) forceActiveFocus()
                }
            }
            Text {
                objectName: "islandQuickNotePlaceholder"
                visible: composer.composerState.showsPlaceholder
                x: 13
                y: 16 - 8 + 8
                text: composer.composerState.placeholderText
                font.pixelSize: 13
                color: IslandPalette.tertiary
            }
        }

        Row {
            width: parent.width
            spacing: 8
            Text {
                objectName: "islandQuickNoteFooter"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - cancelButton.width - saveButton.width - 16
                text: composer.composerState.footerText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: 10
                color: composer.composerState.hasSaveError ? IslandPalette.orange : IslandPalette.tertiary
            }
            Button {
                id: cancelButton
                objectName: "islandQuickNoteCancel"
                text: "Cancel"
                font.pixelSize: 11
                padding: 3
                leftPadding: 10
                rightPadding: 10
                onClicked: composer.composerState.cancel()
            }
            Button {
                id: saveButton
                objectName: "islandQuickNoteSave"
                text: "Save"
                enabled: composer.composerState.canSave
                font.pixelSize: 11
                padding: 3
                leftPadding: 10
                rightPadding: 10
                // The deep brand under white words (the style's gradient lightens a brand fill under them).
                contentItem: Label {
                    text: saveButton.text
                    font: saveButton.font
                    color: IslandPalette.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitHeight: 20
                    radius: 5
                    color: IslandPalette.prominentFill
                    opacity: saveButton.enabled ? (saveButton.down ? 0.85 : 1) : 0.45
                }
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; border.color: IslandPalette.brandText; visible: saveButton.visualFocus }
                onClicked: composer.composerState.save()
            }
        }
    }
}
