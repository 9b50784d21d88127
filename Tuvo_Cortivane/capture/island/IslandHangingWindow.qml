import TuvoCortivane.Appearance
import QtQuick

// The window of a card hanging under the island: the content at the window's width, its measured size
// reported so the window fits it, faded in while sliding down 8 px.
AppWindow {
    id: window
    width: 380
    height: 1
    color: "transparent"

    property Component content: null
    // Told the content's size (IslandHangingPanel.reportContentSize).
    property QtObject host: null

    Item {
        id: root
        objectName: "hangingRoot"
        anchors.fill: parent
        property bool appeared: false
        opacity: appeared ? 1 : 0
        transform: Translate {
            y: root.appeared ? 0 : -8
            Behavior on y { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        }
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }

        Loader {
            id: loader
            objectName: "hangingContent"
            width: window.width
            sourceComponent: window.content
            onLoaded: {
                root.appeared = false
                appear.restart()
                // Content as tall as the last one changes no implicit height: report it anyway.
                window.report()
            }
            onImplicitHeightChanged: window.report()
        }
        Timer { id: appear; interval: 0; onTriggered: root.appeared = true }
    }

    function report() {
        if (loader.item && window.host)
            window.host.reportContentSize(window.width, loader.item.implicitHeight)
    }
}
