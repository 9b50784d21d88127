import TuvoCortivane.Calls
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// Starts a voice call with the assistant or ends the running one; absent while nobody is signed in and
// no call is up.
ToolButton {
    id: button
    objectName: "tuvoCallButton"
    flat: true
    visible: TuvoCallCoordinator.isCallAvailable
    readonly property bool active: TuvoCallCoordinator.isCallActive
    text: active ? "End Call" : "Call Tuvo"
    display: AbstractButton.IconOnly
    Accessible.name: text
    ToolTip.text: TuvoCallCoordinator.toolbarHelpText
    // Not left showing under the card a click opens: hidden from the click until the pointer comes back.
    property bool tipDismissed: false
    onHoveredChanged: if (!hovered) tipDismissed = false
    ToolTip.visible: hovered && !tipDismissed
    contentItem: Symbol {
        name: button.active ? "phone.down.fill" : "phone.fill"
        size: 18
        color: button.active ? Palette.destructive : Palette.accent
    }
    onClicked: {
        tipDismissed = true
        TuvoCallCoordinator.toggleFromToolbar()
    }
}
