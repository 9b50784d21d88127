import TuvoCortivane.Appearance
import TuvoCortivane.Capture
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// One control of the island: a 28 px circle in the control's tint with its symbol, or the timer's face.
// It reports its frame in the island surface's coordinates whenever it moves.
AbstractButton {
    id: button
    required property IslandControlsState controls
    required property string control
    required property Item surface
    readonly property var face: controls.faces[control] || ({})

    objectName: "islandControl_" + control
    enabled: face.enabled === true
    hoverEnabled: true
    implicitWidth: control === "timer" ? timerFace.implicitWidth : 28
    implicitHeight: 28
    opacity: face.enabled === true ? 1 : 0.4
    Accessible.name: face.tooltip || ""
    Accessible.role: Accessible.Button
    ToolTip.text: face.tooltip || ""
    ToolTip.visible: hovered && controls.showsControls
    ToolTip.delay: AppToolTip.delay

    ListKeyRing { anchors.fill: parent; anchors.margins: -2; border.color: IslandPalette.brandText; visible: parent.visualFocus }
    background: null
    contentItem: Item {
        Rectangle {
            visible: button.control !== "timer"
            width: 28
            height: 28
            radius: 14
            color: button.face.fill || "transparent"
            Symbol {
                anchors.centerIn: parent
                name: button.face.symbol || "questionmark"
                size: 12
                color: button.face.icon || IslandPalette.primary
            }
        }
        IslandTimerFace {
            id: timerFace
            visible: button.control === "timer"
            controls: button.controls
            fill: button.face.fill || "transparent"
            symbol: button.face.symbol || "play.fill"
            iconColor: button.face.icon || IslandPalette.primary
        }
    }

    onClicked: controls.activate(control)

    // The frame, kept up to date even while the group is hidden.
    function report() {
        if (!surface)
            return
        const p = button.mapToItem(surface, 0, 0)
        controls.setControlFrame(control, Qt.rect(p.x, p.y, width, height))
    }
    onXChanged: report()
    onYChanged: report()
    onWidthChanged: report()
    Component.onCompleted: report()
}
