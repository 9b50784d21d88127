import TuvoCortivane.Projects
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Shares a project with the user's connections, each with a permission, and takes shares back. Every
// presentation loads both lists again; Return closes it through "Done".
Dialog {
    id: dialog
    objectName: "shareProjectSheet"
    property ShareProjectSheetState sheetState: ShareProjectSheetState {}
    // Emitted however the sheet goes away.
    signal dismissed()

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 500
    height: 420
    padding: 20
    closePolicy: Popup.CloseOnEscape
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.opened
        onActivated: dialog.close()
    }
    onAboutToShow: sheetState.begin()
    onClosed: { sheetState.end(); dismissed() }

    component PersonRow: RowLayout {
        id: person
        required property var modelData
        property string actionText
        signal acted()
        objectName: "shareProjectRow_" + modelData.userId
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
        SmallSpinner { objectName: "shareProjectBusy_" + person.modelData.userId; visible: person.modelData.busy }
        Button {
            objectName: "shareProject" + person.actionText + "_" + person.modelData.userId
            visible: !person.modelData.busy
            text: person.actionText
            onClicked: person.acted()
        }
    }

    contentItem: ColumnLayout {
        spacing: 14
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 2
                Label { text: qsTr("Share project"); font.pixelSize: 18; font.weight: Font.DemiBold }
                Label {
                    objectName: "shareProjectLine"
                    text: dialog.sheetState.projectLine
                    color: Palette.secondaryText
                }
            }
            Item { Layout.fillWidth: true }
            ProminentButton { objectName: "shareProjectDone"; text: qsTr("Done"); highlighted: true; onClicked: dialog.close() }
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Everyone you add can see every note in this project, including ones added later.")
            font.pixelSize: 11
            color: Palette.secondaryText
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "shareProjectError"
            visible: dialog.sheetState.error.length > 0
            text: dialog.sheetState.error
            font.pixelSize: 11
            color: Palette.destructive
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            rightPadding: ScrollBar.vertical.width + 6
            contentWidth: availableWidth
            ColumnLayout {
                width: parent.width
                spacing: 14
                SmallSpinner { visible: dialog.sheetState.isLoading }
                ColumnLayout {
                    objectName: "shareProjectNotConnected"
                    visible: !dialog.sheetState.isLoading && !dialog.sheetState.hasConnections
                    spacing: 6
                    Layout.fillWidth: true
                    Label { text: qsTr("You're not connected to anyone yet.") }
                    Label {
                        text: qsTr("Add people in Settings → People, then come back here.")
                        font.pixelSize: 11
                        color: Palette.secondaryText
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                RowLayout {
                    visible: !dialog.sheetState.isLoading && dialog.sheetState.hasConnections
                    spacing: 8
                    Label { text: qsTr("They can") }
                    ComboBox {
                        objectName: "shareProjectPermission"
                        Layout.maximumWidth: 260
                        model: dialog.sheetState.permissionLabels
                        currentIndex: dialog.sheetState.permission
                        onActivated: index => dialog.sheetState.permission = index
                    }
                }
                Label {
                    visible: !dialog.sheetState.isLoading && dialog.sheetState.hasConnections && dialog.sheetState.people.length > 0
                    text: qsTr("Your people")
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
                Repeater {
                    model: KeptRows { rows: dialog.sheetState.isLoading ? [] : dialog.sheetState.people }
                    delegate: PersonRow {
                        actionText: "Share"
                        onActed: dialog.sheetState.share(modelData.userId)
                    }
                }
                Label {
                    objectName: "shareProjectEveryone"
                    visible: !dialog.sheetState.isLoading && dialog.sheetState.hasConnections && dialog.sheetState.people.length === 0
                    text: qsTr("Everyone you're connected to already has this project.")
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
                Rectangle {
                    visible: !dialog.sheetState.isLoading && dialog.sheetState.sharedWith.length > 0
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Palette.separator
                }
                ColumnLayout {
                    visible: !dialog.sheetState.isLoading && dialog.sheetState.sharedWith.length > 0
                    spacing: 8
                    Layout.fillWidth: true
                    Label { text: qsTr("Shared with"); font.pixelSize: 11; color: Palette.secondaryText }
                    Repeater {
                        model: KeptRows { rows: dialog.sheetState.isLoading ? [] : dialog.sheetState.sharedWith }
                        delegate: PersonRow {
                            actionText: "Remove"
                            onActed: dialog.sheetState.remove(modelData.userId)
                        }
                    }
                }
            }
        }
    }
}
