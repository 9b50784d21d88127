import TuvoCortivane.Dictation
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One past dictation or polish: the program's icon, its name, when, badges, the text, Copy and Delete.
Item {
    id: row
    required property var modelData
    required property int index
    property DictationHistoryViewState page
    property DictationHistoryViewModel vm
    readonly property string recordId: modelData.recordId
    readonly property DictationRecordRowState rowState: DictationRecordRowState {
        page: row.page
        recordId: row.recordId
        isPolish: row.modelData.isPolish
    }

    objectName: "dictationRow" + index
    implicitHeight: layout.implicitHeight + 8

    // The whole row, margins included, takes the pointer.
    HoverHandler {
        onHoveredChanged: hovered ? row.rowState.pointerEntered() : row.rowState.pointerLeft()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.make().popup()
    }

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 4
        spacing: 12

        Item {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 26
            implicitHeight: 26
            Image {
                anchors.fill: parent
                visible: row.modelData.icon.length > 0
                source: row.modelData.icon
                sourceSize: Qt.size(52, 52)
            }
            Symbol {
                objectName: row.objectName + "Fallback"
                anchors.centerIn: parent
                visible: row.modelData.icon.length === 0
                name: row.modelData.isPolish ? "sparkles" : "waveform"
                size: 20
                color: Palette.accent
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Label {
                    objectName: row.objectName + "App"
                    text: row.modelData.appName
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: row.objectName + "Time"
                    text: row.modelData.time
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
                Badge {
                    objectName: row.objectName + "Language"
                    visible: row.modelData.language.length > 0
                    text: row.modelData.language
                }
                Badge {
                    objectName: row.objectName + "Polished"
                    visible: row.modelData.isPolish
                    symbol: "sparkles"
                    text: "Polished"
                    tip: row.page.polishTooltip
                }
                Item { Layout.fillWidth: true }
                RowButton {
                    objectName: row.objectName + "Copy"
                    // Hidden, it takes no click and is not announced; it stays while "Copied" shows.
                    opacity: row.rowState.showActions ? 1 : 0
                    enabled: row.rowState.showActions
                    Accessible.ignored: !row.rowState.showActions
                    Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
                    symbol: row.rowState.copySymbol
                    tint: row.rowState.copied ? Palette.success : Palette.secondaryText
                    tip: row.rowState.copyTooltip
                    onClicked: row.rowState.copy(row.modelData.text)
                }
            }
            // At most three lines; the words can be selected with the pointer and copied.
            TextEdit {
                objectName: row.objectName + "Text"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, lines.lineSpacing * 3)
                clip: true
                readOnly: true
                selectByMouse: true
                wrapMode: Text.Wrap
                text: row.modelData.text
                color: Palette.text
                selectionColor: Palette.selection
                FontMetrics { id: lines }
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Palette.separator
    }

    OnDemandPopup {
        id: menu
        sourceComponent: Menu {
            MenuItem {
                objectName: row.objectName + "MenuCopy"
                text: "Copy"
                onTriggered: row.rowState.copy(row.modelData.text)
            }
            MenuItem {
                objectName: row.objectName + "MenuCopyOriginal"
                text: row.rowState.secondCopyTitle
                onTriggered: row.rowState.copy(row.modelData.rawText)
            }
            MenuSeparator {}
            MenuItem {
                objectName: row.objectName + "MenuDelete"
                text: "Delete"
                onTriggered: row.vm.startDelete(row.recordId)
            }
        }
    }

    component Badge: Rectangle {
        property string text
        property string symbol
        property string tip
        implicitWidth: badgeRow.implicitWidth + 10
        implicitHeight: badgeRow.implicitHeight + 2
        radius: height / 2
        color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.15)
        HoverHandler { id: badgeHover }
        ToolTip.visible: tip.length > 0 && badgeHover.hovered
        ToolTip.text: tip
        RowLayout {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 2
            Symbol {
                visible: parent.parent.symbol.length > 0
                name: parent.parent.symbol.length > 0 ? parent.parent.symbol : "sparkles"
                size: 9
                color: Palette.accent
            }
            Label {
                text: parent.parent.text
                font.pixelSize: 9
                font.bold: true
                color: Palette.accent
            }
        }
    }

    component RowButton: ToolButton {
        property string symbol
        property color tint
        property string tip
        implicitWidth: 22
        implicitHeight: 18
        ToolTip.visible: hovered
        ToolTip.text: tip
        Symbol {
            anchors.centerIn: parent
            name: parent.symbol
            size: 12
            color: parent.tint
        }
    }
}
