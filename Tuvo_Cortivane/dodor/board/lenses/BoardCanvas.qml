import TuvoCortivane.Dodor
import QtQuick

// The zoomable map of one project board. Zoom is one transform of the content; nothing lays out again.
Item {
    id: root
    required property BoardCanvasState canvas
    clip: true

    Component.onCompleted: canvas.appeared(Qt.size(width, height))
    onWidthChanged: if (canvas.didInitialFit) canvas.viewportChanged(Qt.size(width, height))
    onHeightChanged: if (canvas.didInitialFit) canvas.viewportChanged(Qt.size(width, height))

    Item {
        id: content
        objectName: "boardContent"
        width: root.canvas.contentSize.width
        height: root.canvas.contentSize.height
        transformOrigin: Item.TopLeft
        scale: root.canvas.scale
        x: root.canvas.offset.x
        y: root.canvas.offset.y

        BoardLinksItem {
            anchors.fill: parent
            canvas: root.canvas
        }
        Repeater {
            model: root.canvas.regionItems
            BoardRegionView {
                required property var modelData
                region: modelData
                x: modelData.rect.x; y: modelData.rect.y
                width: modelData.rect.width; height: modelData.rect.height
                onTapped: root.canvas.selectRegion(modelData.id)
                onLongPressed: root.canvas.longPressRegion(modelData.id)
            }
        }
        Repeater {
            model: root.canvas.cardItems
            BoardEntryCard {
                required property var modelData
                objectName: "boardCard-" + modelData.id
                card: modelData
                x: modelData.rect.x; y: modelData.rect.y
                width: modelData.rect.width; height: modelData.rect.height
                onTapped: root.canvas.selectEntry(modelData.id)
                onLongPressed: root.canvas.longPressEntry(modelData.id)
            }
        }
    }

    PinchHandler {
        target: null
        minimumScale: 0.12
        maximumScale: 4
        onActiveScaleChanged: if (active && Math.abs(activeScale - 1) >= 0.01) root.canvas.pinchChanged(activeScale)
        onActiveChanged: if (!active) root.canvas.pinchEnded()
    }
    DragHandler {
        target: null
        dragThreshold: 10
        onTranslationChanged: if (active) root.canvas.dragChanged(Qt.point(translation.x, translation.y))
        onActiveChanged: if (!active) root.canvas.dragEnded()
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onDoubleTapped: root.canvas.doubleClicked()
    }
    HoverHandler {
        onPointChanged: if (hovered) root.canvas.hoverMoved(point.position)
        onHoveredChanged: if (!hovered) root.canvas.hoverExited()
    }
}
