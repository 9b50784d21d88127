import TuvoCortivane.Projects
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Folders
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The capture bar under a project's notes: the error line of the last failed save, then the record
// button, the folder chip and either the text field with its send button or, while recording, the timer.
ColumnLayout {
    id: root
    objectName: "projectComposerBar"
    required property ProjectComposerBarState composer
    spacing: 6

    Rectangle {
        objectName: "composerErrorLine"
        visible: root.composer.errorMessage.length > 0
        Layout.fillWidth: true
        Layout.maximumWidth: 720
        Layout.alignment: Qt.AlignHCenter
        implicitHeight: errorRow.implicitHeight + 12
        radius: 10
        color: Qt.rgba(Palette.destructive.r, Palette.destructive.g, Palette.destructive.b, 0.1)
        RowLayout {
            id: errorRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            spacing: 6
            Symbol { name: "exclamationmark.triangle.fill"; size: 11; color: Palette.destructive }
            Label {
                objectName: "composerErrorText"
                Layout.fillWidth: true
                text: root.composer.errorMessage
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Palette.destructive
                wrapMode: Text.Wrap
            }
        }
    }

    Rectangle {
        id: composerRow
        objectName: "composerRow"
        Layout.fillWidth: true
        implicitHeight: row.implicitHeight + 20
        radius: 16
        color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.03)
        border.width: 1
        border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.07)

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            spacing: 12

            AbstractButton {
                objectName: "composerRecordButton"
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 32
                implicitHeight: 32
                enabled: root.composer.recordEnabled
                opacity: enabled ? 1 : 0.5
                onClicked: root.composer.toggleRecording()
                Accessible.name: root.composer.isRecording ? qsTr("Stop recording") : qsTr("Record a voice note")
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 18; visible: parent.visualFocus }
                background: Rectangle {
                    radius: 16
                    color: root.composer.isRecording ? Palette.destructive : Palette.prominentFill
                }
                contentItem: Item {
                    Symbol {
                        objectName: "composerRecordSymbol"
                        anchors.centerIn: parent
                        name: root.composer.isRecording ? "stop.fill" : "mic.fill"
                        size: 14
                        color: Palette.onFill
                    }
                }
            }

            FolderPickerMenu {
                id: folderChip
                objectName: "composerFolderChip"
                visible: root.composer.showsFolderChip
                Layout.alignment: Qt.AlignVCenter
                menu: FolderPickerMenuState {
                    projectId: root.composer.projectId
                    selectedThemeId: root.composer.pickedThemeId
                    includeUnsorted: true
                    allowCreate: true
                    onSelected: themeId => root.composer.pickFolder(themeId)
                }
                menuLabel: Rectangle {
                    implicitWidth: chipRow.implicitWidth + 20
                    implicitHeight: 32
                    radius: 16
                    color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.12)
                    HoverHandler { id: chipHover }
                    ToolTip.visible: chipHover.hovered && !folderChip.menuOpen
                    ToolTip.delay: AppToolTip.delay
                    ToolTip.text: qsTr("File this note into a folder")
                    RowLayout {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 4
                        readonly property color tint: root.composer.hasPickedFolder ? Palette.accent : Palette.secondaryText
                        Symbol {
                            objectName: "composerFolderSymbol"
                            name: root.composer.hasPickedFolder ? "folder.fill" : "folder"
                            size: 11
                            color: chipRow.tint
                        }
                        Label {
                            objectName: "composerFolderName"
                            visible: text.length > 0
                            text: root.composer.pickedFolderName
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            Layout.maximumWidth: 120
                            color: chipRow.tint
                        }
                    }
                }
            }

            RowLayout {
                objectName: "composerRecordingStrip"
                visible: root.composer.isRecording
                Layout.fillWidth: true
                spacing: 10
                Symbol { name: "waveform"; size: 14; color: Palette.destructive }
                Label {
                    objectName: "composerElapsed"
                    text: root.composer.elapsedLabel
                    font.pixelSize: 13
                    color: Palette.text
                }
                Label {
                    objectName: "composerDiskFull"
                    visible: text !== ""
                    text: root.composer.diskFullSentence
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Palette.secondaryText
                }
                // Re-read the recorded time once a second, only while recording.
                Timer {
                    interval: 1000
                    repeat: true
                    running: root.composer.isRecording
                    onTriggered: root.composer.tick()
                }
                Item { Layout.fillWidth: true }
                LinkButton {
                    objectName: "composerCancelRecording"
                    text: qsTr("Cancel")
                    onClicked: root.composer.cancelRecording()
                }
            }

            ScrollView {
                id: fieldScroll
                visible: !root.composer.isRecording
                Layout.fillWidth: true
                // One to five lines, then it scrolls.
                Layout.preferredHeight: Math.min(field.implicitHeight, field.font.pixelSize * 1.4 * 5 + 8)
                Layout.alignment: Qt.AlignVCenter
                TextArea {
                    id: field
                    objectName: "composerTextField"
                    // Tab goes on to the next control, as from every field of a form.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    enabled: root.composer.textFieldEnabled
                    placeholderText: root.composer.placeholder
                    wrapMode: TextEdit.Wrap
                    background: null
                    padding: 4
                    font.pixelSize: 13
                    color: Palette.text
                    text: root.composer.draftText
                    onTextChanged: if (text !== root.composer.draftText) root.composer.draftText = text
                    // Return sends; Shift+Return starts a new line.
                    Keys.onReturnPressed: event => {
                        if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return }
                        root.composer.submit()
                    }
                    Keys.onEnterPressed: event => root.composer.submit()
                }
            }

            AbstractButton {
                objectName: "composerSendButton"
                visible: !root.composer.isRecording
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 32
                implicitHeight: 32
                enabled: root.composer.sendEnabled
                onClicked: root.composer.submit()
                Accessible.name: qsTr("Send")
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 18; visible: parent.visualFocus }
                background: Rectangle {
                    visible: !root.composer.isCreating
                    radius: 16
                    color: root.composer.canSend ? Palette.prominentFill
                         : Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.35)
                }
                contentItem: Item {
                    SmallSpinner {
                        objectName: "composerSendSpinner"
                        anchors.centerIn: parent
                        visible: root.composer.isCreating
                        color: Palette.text
                    }
                    Symbol {
                        anchors.centerIn: parent
                        visible: !root.composer.isCreating
                        name: "arrow.up"
                        size: 15
                        color: Palette.onFill
                    }
                }
            }
        }
    }
}
