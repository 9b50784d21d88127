import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings

// "Gmail and Calendar": the Google accounts plan chats may read.
ColumnLayout {
    id: section
    property ClaudeCodeGoogleSectionState sectionState: null
    readonly property color secondary: Palette.secondaryText
    visible: sectionState !== null && sectionState.shown
    spacing: 8

    Label { text: "Gmail and Calendar"; font.weight: Font.DemiBold; font.pixelSize: 15; Layout.topMargin: 8 }

    RowLayout {
        visible: !section.sectionState.hasClient
        Layout.fillWidth: true
        Label { text: "Load the client file you downloaded from Google Cloud."; color: section.secondary }
        Item { Layout.fillWidth: true }
        Button { objectName: "googleChooseFile"; text: "Choose File…"; onClicked: section.sectionState.chooseFile() }
    }
    Repeater {
        model: KeptRows { rows: section.sectionState.hasClient ? section.sectionState.accounts : [] }
        delegate: RowLayout {
            required property string modelData
            required property int index
            Layout.fillWidth: true
            Label { text: modelData }
            Item { Layout.fillWidth: true }
            Button { text: "Disconnect"; onClicked: section.sectionState.disconnectAccount(index) }
        }
    }
    RowLayout {
        visible: section.sectionState.hasClient && section.sectionState.previewOn && section.sectionState.isConnecting
        Layout.fillWidth: true
        SmallSpinner { running: parent.visible; Layout.preferredWidth: 20; Layout.preferredHeight: 20 }
        Label { text: "Waiting for your approval in the browser"; color: section.secondary; Layout.alignment: Qt.AlignVCenter }
        Item { Layout.fillWidth: true }
        Button { objectName: "googleCancel"; text: "Cancel"; onClicked: section.sectionState.cancel() }
    }
    RowLayout {
        visible: section.sectionState.hasClient && section.sectionState.previewOn && !section.sectionState.isConnecting
        Layout.fillWidth: true
        Button { objectName: "googleConnect"; text: section.sectionState.connectLabel; onClicked: section.sectionState.connectAccount() }
        Item { Layout.fillWidth: true }
        Button {
            text: "Replace Client File…"
            visible: section.sectionState.showReplace
            onClicked: section.sectionState.chooseFile()
        }
    }
    Label {
        text: section.sectionState.notice
        visible: text !== ""
        color: section.secondary
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Label {
        text: section.sectionState.error
        visible: text !== ""
        color: Palette.destructive
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Label {
        text: section.sectionState.footer
        color: section.secondary
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
