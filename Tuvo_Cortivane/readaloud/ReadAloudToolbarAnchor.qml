import TuvoCortivane.ReadAloud
import QtQuick

// Behind the toolbar's read-aloud button: keeps the button's place on screen in the coordinator, so the
// panel opened from it hangs under it; none while the window is hidden.
Item {
    id: anchor
    objectName: "readAloudToolbarAnchor"

    function report() {
        const window = anchor.Window.window
        if (!window || !window.visible || !anchor.visible || width <= 0 || height <= 0) {
            ReadAloudCoordinator.clearToolbarAnchor()
            return
        }
        const origin = anchor.mapToGlobal(0, 0)
        ReadAloudCoordinator.setToolbarAnchor(Qt.rect(origin.x, origin.y, width, height))
    }

    onWidthChanged: report()
    onHeightChanged: report()
    onXChanged: report()
    onYChanged: report()
    onVisibleChanged: report()
    Component.onCompleted: report()
    Component.onDestruction: ReadAloudCoordinator.clearToolbarAnchor()

    Connections {
        target: anchor.Window.window
        ignoreUnknownSignals: true
        function onXChanged() { anchor.report() }
        function onYChanged() { anchor.report() }
        function onWidthChanged() { anchor.report() }
        function onVisibleChanged() { anchor.report() }
    }
}
