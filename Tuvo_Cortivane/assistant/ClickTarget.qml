import TuvoCortivane.Probing
import QtQuick

// Behind an element a running note page demonstration clicks: a keyed target the script finds; nothing
// otherwise.
Loader {
    id: target
    property string key
    property bool running: false
    anchors.fill: parent
    z: -1
    active: running
    sourceComponent: Component { ClickTargetView { key: target.key } }
}
