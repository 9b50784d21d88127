#pragma once

#include <QtCore/QByteArray>

namespace quorvel::test {

// A window that shows the island's face over a `widgetState` property, docked under a desktop's top panel as
// the app shows it, its changes not animated.
inline const QByteArray islandFaceHost = R"(
import TuvoCortivane
import TuvoCortivane.Capture
import QtQuick
Window {
    id: root
    property QuickActionsWidgetState widgetState
    width: 520
    height: 300
    visible: true
    color: "#5d6b80"
    // The desktop's top panel the island docks on.
    Rectangle { width: parent.width; height: 24; color: "#2b2f36" }
    Loader {
        anchors.fill: parent
        active: root.widgetState !== null
        sourceComponent: QuickActionsWidget { animated: false; widgetState: root.widgetState }
    }
}
)";

} // namespace quorvel::test
