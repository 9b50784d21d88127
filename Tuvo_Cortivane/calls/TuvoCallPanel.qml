import TuvoCortivane.Appearance
import TuvoCortivane.Calls
import QtQuick

// The call panel's content: the current call's card at 300 wide; nothing while there is no call. The
// window fits itself to this item's implicit size.
AppSurface {
    id: panel
    required property TuvoCallCardState cardState

    implicitWidth: 300
    implicitHeight: card.visible ? card.implicitHeight : 0
    width: implicitWidth
    height: implicitHeight

    TuvoCallCard {
        id: card
        objectName: "callCard"
        anchors.fill: parent
        visible: panel.cardState.hasSession
        cardState: panel.cardState
    }
}
