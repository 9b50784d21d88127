import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A row that opens something: brand symbol, title and detail line, a trailing symbol, "Open …" tooltip.
// With `copyText` set, a context menu offers "Open Link" and "Copy Link".
AbstractButton {
    id: row
    property string symbol
    property string title
    property string detail
    property color detailColor: Palette.secondaryText
    property string extraDetail
    property color extraDetailColor: Palette.warning
    property string trailingSymbol: "arrow.up.right"
    property string tooltip
    property string copyText
    property int titleElide: Text.ElideRight

    Layout.fillWidth: true
    implicitHeight: face.implicitHeight + 4
    // Room inside the hover fill and the key ring, so neither touches a symbol.
    leftPadding: 4
    rightPadding: 6

    contentItem: RowLayout {
        id: face
        spacing: 10
        Symbol {
            Layout.preferredWidth: 18
            name: row.symbol
            size: 16
            color: Palette.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Palette.text
                elide: row.titleElide
                maximumLineCount: 1
            }
            RowLayout {
                spacing: 6
                visible: row.detail.length > 0 || row.extraDetail.length > 0
                Label {
                    Layout.fillWidth: true
                    visible: row.detail.length > 0
                    text: row.detail
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: row.detailColor
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                Label {
                    visible: row.extraDetail.length > 0
                    text: row.extraDetail
                    font.pixelSize: 12
                    color: row.extraDetailColor
                }
            }
        }
        Symbol {
            Layout.leftMargin: 8
            name: row.trailingSymbol
            size: 12
            color: Palette.tertiaryText
        }
    }
    background: Rectangle {
        color: row.hovered ? Palette.fill : "transparent"
        radius: 6
        ListKeyRing { anchors.fill: parent; radius: 6; visible: row.visualFocus }
    }
    // A row of a section's column the list keys move through; Return opens it as a click does.
    readonly property bool noteLinkRow: true
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()

    ToolTip.visible: hovered && tooltip.length > 0 && !menu.opened
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: tooltip
    Accessible.name: title

    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: row.copyText.length > 0
        onTapped: menu.make().popup()
    }
    // A kept row handed another link closes the menu opened for the link it showed.
    onCopyTextChanged: menu.close()
    OnDemandPopup {
        id: menu
        sourceComponent: Menu {
            MenuItem { text: qsTr("Open Link"); onTriggered: row.clicked() }
            MenuItem { text: qsTr("Copy Link"); onTriggered: NoteSectionRows.copyLink(row.copyText) }
        }
    }
}
