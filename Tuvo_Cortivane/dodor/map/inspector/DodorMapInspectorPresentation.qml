import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Probing
import QtQuick
import QtQuick.Controls

// The inspector in the map's top-right corner while the map is centred: docked as a floating panel, or a
// details button whose popover holds it. Stands at the trailing edge of its column. The screen owns the
// fields it reads (docking, the popover, the hovered nodes) and answers its requests.
Item {
    id: items
    objectName: "dodorMapInspectorItems"
    property QtObject vm
    property size viewport
    property bool docked: false
    property bool showCompactInspector: false
    property string inspectorHoveredNodeId
    property string canvasHoveredNodeId
    // The screen's registry of floating panels: the panel reports itself as "inspector", the button as "details".
    property DodorMapSurfaceFrames frames: null
    readonly property DodorMapInspectorPresentationState presentation: presentationState
    signal showsInspectorRequested(bool shows)
    signal compactInspectorRequested(bool shows)
    signal inspectorHoveredNodeWritten(string nodeId)

    implicitWidth: presentationState.docked ? panel.width : detailsButtonSurface.width
    implicitHeight: presentationState.docked ? panel.height : detailsButtonSurface.height
    visible: presentationState.hasExploration

    DodorMapInspectorPresentationState {
        id: presentationState
        vm: items.vm
        viewport: items.viewport
        docked: items.docked
        showCompactInspector: items.showCompactInspector
        inspectorHoveredNodeId: items.inspectorHoveredNodeId
        canvasHoveredNodeId: items.canvasHoveredNodeId
        onShowsInspectorRequested: (shows) => items.showsInspectorRequested(shows)
        onCompactInspectorRequested: (shows) => items.compactInspectorRequested(shows)
    }

    Item {
        id: panel
        objectName: "inspectorPanel"
        visible: presentationState.docked
        anchors.right: parent.right
        width: 292
        height: presentationState.panelHeight

        DodorMapDesktopSurface {
            anchors.fill: parent
            radius: 24
            surfaceName: "inspector"
            frames: items.frames
        }
        Loader {
            anchors.fill: parent
            clip: true
            active: panel.visible
            sourceComponent: DodorMapInspector {
                objectName: "dockedInspector"
                vm: items.vm
                exploration: items.vm ? items.vm.exploration : undefined
                hoveredNodeID: presentationState.inspectorHoveredNodeId
                highlightedNodeID: presentationState.highlightedNodeId
                closable: true
                onCloseRequested: presentationState.hideDetails()
                onHoveredNodeWritten: (nodeId) => items.inspectorHoveredNodeWritten(nodeId)
            }
        }
    }

    Item {
        id: detailsButtonSurface
        visible: !presentationState.docked
        anchors.right: parent.right
        width: detailsButton.width + 12
        height: detailsButton.height + 12

        DodorMapDesktopSurface {
            anchors.fill: parent
            radius: 14
            surfaceName: "details"
            frames: items.frames
        }
        AbstractButton {
            id: detailsButton
            objectName: "detailsButton"
            x: 6
            y: 6
            width: 28
            height: 28
            hoverEnabled: true
            onClicked: presentationState.pressDetailsButton()
            ToolTip.text: "Show details"
            ToolTip.visible: hovered && !popover.visible
            ToolTip.delay: 500
            Accessible.name: "Show dodor map details"
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            background: Item {}
            contentItem: Symbol { name: "sidebar.right"; size: 18; color: Palette.text }
            ProbeAnchorView { anchors.fill: parent; anchorId: "details-button" }
        }
    }

    Popup {
        focus: true
        id: popover
        objectName: "inspectorPopover"
        parent: detailsButtonSurface
        readonly property real arrowSize: 8
        width: 292
        height: presentationState.popoverHeight
        x: -width - arrowSize - 4
        y: (detailsButtonSurface.height - height) / 2
        margins: 8
        padding: 0
        modal: false
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        // A click outside closes it; the screen hears so.
        onClosed: if (presentationState.showCompactInspector) presentationState.leave()
        background: Rectangle {
            radius: 12
            color: Palette.raisedSurface
            border.color: Palette.separator
            border.width: 1
            // Qt Quick popups draw no arrow: this one points at the button from the trailing edge.
            Rectangle {
                objectName: "popoverArrow"
                width: popover.arrowSize * 1.5
                height: width
                rotation: 45
                x: parent.width - width / 2
                y: Math.max(12, Math.min(parent.height - 12 - height,
                                         detailsButtonSurface.height / 2 - popover.y - height / 2))
                color: Palette.raisedSurface
                border.color: Palette.separator
                border.width: 1
                z: -1
            }
        }
        contentItem: Item {
            clip: true
            Loader {
                anchors.fill: parent
                // A new inspector each time the popover opens: collapsed and without hover.
                active: popover.opened || popover.visible
                sourceComponent: DodorMapInspector {
                    objectName: "popoverInspector"
                    vm: items.vm
                    exploration: items.vm ? items.vm.exploration : undefined
                    hoveredNodeID: presentationState.inspectorHoveredNodeId
                    highlightedNodeID: presentationState.highlightedNodeId
                    leavesFirst: true
                    onLeaveRequested: presentationState.leave()
                    onHoveredNodeWritten: (nodeId) => items.inspectorHoveredNodeWritten(nodeId)
                }
            }
        }
    }

    Connections {
        target: presentationState
        function onChanged() {
            if (presentationState.showsPopover && !popover.opened)
                popover.open()
            else if (!presentationState.showsPopover && popover.visible)
                popover.close()
        }
    }
}
