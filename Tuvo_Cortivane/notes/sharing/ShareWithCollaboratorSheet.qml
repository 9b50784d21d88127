import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Shares a note with the user's connections and removes shares. Built anew for each presentation;
// Return closes it through "Done".
Item {
    id: host
    property bool shown: false
    readonly property alias sheet: dialog
    // The host makes it once; every presentation starts it again.
    required property ShareWithCollaboratorSheetState sheetState
    signal closed()

    component PersonRow: RowLayout {
        id: person
        required property var modelData
        property string actionText
        signal acted()
        spacing: 10
        Layout.fillWidth: true
        Rectangle {
            implicitWidth: 28
            implicitHeight: 28
            radius: 14
            color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.18)
            Label {
                anchors.centerIn: parent
                text: person.modelData.initials
                font.pixelSize: 11
                font.weight: Font.DemiBold
                // The brand as words take it on the avatar's tint.
                color: Palette.readableOn(Palette.accent, parent.color)
            }
        }
        ColumnLayout {
            spacing: 1
            Label { text: person.modelData.name }
            Label {
                visible: person.modelData.detail.length > 0
                text: person.modelData.detail
                font.pixelSize: 11
                color: Palette.secondaryText
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        SmallSpinner { visible: person.modelData.busy }
        Button {
            objectName: "person" + person.actionText + "_" + person.modelData.userId
            visible: !person.modelData.busy
            text: person.actionText
            onClicked: person.acted()
        }
    }

    Dialog {
        focus: true
        id: dialog
        objectName: "shareCollaboratorSheet"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 500
        height: 400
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
                spacing: 14
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "Share this note"; font.pixelSize: 18; font.weight: Font.DemiBold }
                    Item { Layout.fillWidth: true }
                    ProminentButton { objectName: "shareCollaboratorDone"; text: "Done"; highlighted: true; onClicked: dialog.close() }
                }
                Label {
                    objectName: "shareCollaboratorError"
                    visible: host.sheetState.error.length > 0
                    text: host.sheetState.error
                    font.pixelSize: 11
                    color: Palette.destructive
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                    // The bar is always shown: keep the rows' buttons clear of it.
                    rightPadding: ScrollBar.vertical.width + 6
                    contentWidth: availableWidth
                    ColumnLayout {
                        width: parent.width
                        spacing: 14
                        SmallSpinner { visible: host.sheetState.isLoading }
                        ColumnLayout {
                            visible: !host.sheetState.isLoading && !host.sheetState.hasConnections
                            spacing: 6
                            Layout.fillWidth: true
                            Label { text: "You're not connected to anyone yet." }
                            Label {
                                text: "Add people in Settings → People. Once they accept, they'll show up here and you can share notes with them."
                                font.pixelSize: 11
                                color: Palette.secondaryText
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                        RowLayout {
                            visible: !host.sheetState.isLoading && host.sheetState.hasConnections
                            spacing: 8
                            Label { text: "They can" }
                            ComboBox {
                                objectName: "sharePermission"
                                Layout.maximumWidth: 200
                                model: host.sheetState.permissionLabels
                                currentIndex: host.sheetState.permission
                                onActivated: index => host.sheetState.permission = index
                            }
                        }
                        Label {
                            visible: !host.sheetState.isLoading && host.sheetState.hasConnections && host.sheetState.people.length > 0
                            text: "Your people"
                            font.pixelSize: 11
                            color: Palette.secondaryText
                        }
                        Repeater {
                            model: KeptRows { rows: host.sheetState.isLoading ? [] : host.sheetState.people }
                            delegate: PersonRow {
                                actionText: "Share"
                                onActed: host.sheetState.share(modelData.userId)
                            }
                        }
                        Label {
                            visible: !host.sheetState.isLoading && host.sheetState.hasConnections && host.sheetState.people.length === 0
                            text: "Everyone you're connected to already has this note."
                            font.pixelSize: 11
                            color: Palette.secondaryText
                        }
                        Rectangle {
                            visible: !host.sheetState.isLoading && host.sheetState.sharedWith.length > 0
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: Palette.separator
                        }
                        ColumnLayout {
                            visible: !host.sheetState.isLoading && host.sheetState.sharedWith.length > 0
                            spacing: 8
                            Layout.fillWidth: true
                            Label { text: "Shared with"; font.pixelSize: 11; color: Palette.secondaryText }
                            Repeater {
                                model: KeptRows { rows: host.sheetState.isLoading ? [] : host.sheetState.sharedWith }
                                delegate: PersonRow {
                                    actionText: "Remove"
                                    onActed: host.sheetState.remove(modelData.userId)
                                }
                            }
                        }
                    }
                }
        }
    }
    SheetPresenter { shown: host.shown; sheet: dialog }
}
