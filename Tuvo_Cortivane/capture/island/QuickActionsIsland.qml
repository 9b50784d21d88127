import TuvoCortivane.Appearance
import TuvoCortivane.Capture
import QtQuick

// The capture island's window: transparent but for the island at its top centre.
AppWindow {
    id: window
    objectName: "quickActionsIsland"
    title: "Capture island"
    width: 520
    height: 460
    color: "transparent"

    required property QuickActionsPanelController controller
    required property QuickActionsWidgetState widgetState

    QuickActionsWidget {
        anchors.fill: parent
        widgetState: window.widgetState
    }
}
