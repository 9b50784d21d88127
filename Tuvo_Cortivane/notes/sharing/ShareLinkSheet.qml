import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The public read link of a note: create, copy, open and stop it. Built anew for each presentation;
// Return closes it through "Done".
Item {
    id: host
    property bool shown: false
    readonly property alias sheet: dialog
    // The host makes it once; every presentation starts it again.
    required property ShareLinkSheetState sheetState
    signal closed()

    Dialog {
        focus: true
        id: dialog
        objectName: "shareLinkSheet"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 480
        height: 320
        padding: 20
        closePolicy: Popup.CloseOnEscape
        // "Done" is the default button: Return closes the sheet.
        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: dialog.opened
            onActivated: dialog.close()
        }
        onAboutToShow: host.sheetState.begin()
        onClosed: { host.sheetState.end(); host.shown = false; host.closed() }

        contentItem: ColumnLayout {
                spacing: 16
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Label { text: "Share via link"; font.pixelSize: 18; font.weight: Font.DemiBold }
                    Label {
                        text: "Anyone with the link can read this note. They don't need an account."
                        color: Palette.secondaryText
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                RowLayout {
                    objectName: "shareLinkError"
                    visible: host.sheetState.error.length > 0
                    spacing: 6
                    Layout.fillWidth: true
                    Symbol { name: "exclamationmark.triangle"; size: 14; color: Palette.destructive }
                    Label { text: host.sheetState.error; color: Palette.destructive; wrapMode: Text.Wrap; Layout.fillWidth: true }
                }
                SmallSpinner { visible: host.sheetState.phase === "loading" }
                ColumnLayout {
                    visible: host.sheetState.phase === "sharingOff" || host.sheetState.phase === "creating"
                    spacing: 12
                    RowLayout {
                        spacing: 6
                        Symbol { name: "lock.fill"; size: 14; color: Palette.secondaryText }
                        Label { text: "Sharing is off. No one outside Tuvo can see this note."; color: Palette.secondaryText }
                    }
                    ProminentButton {
                        objectName: "createLink"
                        text: host.sheetState.isWorking ? "" : "Create link"
                        highlighted: true
                        enabled: !host.sheetState.isWorking
                        onClicked: host.sheetState.create()
                        SmallSpinner { anchors.centerIn: parent; visible: host.sheetState.isWorking }
                    }
                }
                ColumnLayout {
                    visible: host.sheetState.phase === "linkActive" || host.sheetState.phase === "stopping"
                    spacing: 12
                    Layout.fillWidth: true
                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: linkField.implicitHeight + 16
                            radius: 6
                            color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.1)
                            // One line cut in the middle; a click gives the full text to select.
                            Label {
                                objectName: "shareLinkField"
                                anchors.fill: parent
                                anchors.margins: 8
                                visible: !linkField.activeFocus
                                text: host.sheetState.linkText
                                elide: Text.ElideMiddle
                                font.family: "monospace"
                                verticalAlignment: Text.AlignVCenter
                            }
                            TextInput {
                                id: linkField
                                anchors.fill: parent
                                anchors.margins: 8
                                opacity: activeFocus ? 1 : 0
                                text: host.sheetState.linkText
                                readOnly: true
                                selectByMouse: true
                                clip: true
                                font.family: "monospace"
                                color: Palette.text
                                verticalAlignment: TextInput.AlignVCenter
                            }
                        }
                        Button {
                            objectName: "copyLink"
                            text: host.sheetState.didCopy ? "Copied" : "Copy"
                            enabled: !host.sheetState.didCopy
                            onClicked: host.sheetState.copy()
                        }
                    }
                    Label {
                        objectName: "shareLinkExpiry"
                        visible: host.sheetState.expiryText.length > 0
                        text: host.sheetState.expiryText
                        font.pixelSize: 11
                        color: Palette.secondaryText
                    }
                    RowLayout {
                        spacing: 10
                        Layout.fillWidth: true
                        Button { objectName: "openLink"; text: "Open in browser"; onClicked: host.sheetState.openInBrowser() }
                        Item { Layout.fillWidth: true }
                        Button {
                            objectName: "stopSharing"
                            text: "Stop sharing"
                            enabled: !host.sheetState.isWorking
                            palette.buttonText: Palette.destructive
                            onClicked: host.sheetState.stop()
                        }
                    }
                }
                Item { Layout.fillHeight: true }
                RowLayout {
                    Layout.fillWidth: true
                    Item { Layout.fillWidth: true }
                    ProminentButton { objectName: "shareLinkDone"; text: "Done"; highlighted: true; onClicked: dialog.close() }
                }
        }
    }
    SheetPresenter { shown: host.shown; sheet: dialog }
}
