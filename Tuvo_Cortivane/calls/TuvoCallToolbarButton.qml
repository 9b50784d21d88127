import TuvoCortivane
import QtQuick
import QtQuick.Controls

// Starts a voice call with the assistant or ends the running one.
ToolButton {
    objectName: "tuvoCallButton"
    flat: true
    readonly property bool active: TuvoCallCoordinator.isCallActive
    Accessible.name: active ? "End Call" : "Call Tuvo"
    ToolTip.text: active ? "End the call with Tuvo" : "Call Tuvo"
    ToolTip.visible: hovered
    contentItem: Symbol { name: "phone.fill"; size: 18; color: Palette.secondaryText }
    onClicked: TuvoCallCoordinator.toggleFromToolbar()
}
