import TuvoCortivane.Meetings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// The send-notetaker button's label: the caller's `idle` label while nothing was sent, else a spinner
// with "Dispatching…", a green "Sent", or an orange "Retry" whose tooltip is the failure's sentence.
Item {
    id: root
    // "idle", "dispatching", "sent" or "failed".
    property alias dispatch: label.dispatch
    property alias message: label.message
    property Component idle: null
    readonly property NotetakerActionLabelState labelState: label

    NotetakerActionLabelState { id: label }

    implicitWidth: label.showsIdle ? idleLoader.implicitWidth : row.implicitWidth
    implicitHeight: label.showsIdle ? idleLoader.implicitHeight : row.implicitHeight

    readonly property color toneColor: label.tone === "success" ? Palette.success
        : label.tone === "warning" ? Palette.warning : Palette.secondaryText

    Loader {
        id: idleLoader
        objectName: "notetakerIdle"
        active: label.showsIdle
        visible: active
        sourceComponent: root.idle
    }

    Row {
        id: row
        objectName: "notetakerProgress"
        visible: !label.showsIdle
        spacing: label.spacing
        SmallSpinner {
            objectName: "notetakerSpinner"
            anchors.verticalCenter: parent.verticalCenter
            visible: label.showsSpinner
            width: 12
            height: 12
            color: Palette.secondaryText
        }
        Symbol {
            objectName: "notetakerSymbol"
            anchors.verticalCenter: parent.verticalCenter
            visible: label.symbol !== ""
            name: label.symbol
            size: 12
            color: root.toneColor
        }
        Label {
            objectName: "notetakerText"
            anchors.verticalCenter: parent.verticalCenter
            text: label.text
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: label.isBold ? Font.DemiBold : Font.Normal
            color: root.toneColor
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && label.toolTip !== ""
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: label.toolTip
}
