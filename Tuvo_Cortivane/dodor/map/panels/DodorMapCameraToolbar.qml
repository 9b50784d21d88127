import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The map's camera buttons: back to the whole dodor (while centred), pause or resume motion, zoom out,
// zoom in and fit. The screen does the work; this only says what was pressed.
Item {
    id: toolbar

    required property DodorMapBottomBarState barState
    property DodorMapSurfaceFrames frames: null
    signal returnRequested()
    signal motionToggled()
    signal zoomOutRequested()
    signal zoomInRequested()
    signal fitRequested()

    objectName: "dodorMapCameraToolbar"
    implicitWidth: buttons.implicitWidth + 20
    implicitHeight: buttons.implicitHeight + 20
    width: implicitWidth
    height: implicitHeight

    DodorMapDesktopSurface {
        anchors.fill: parent
        radius: 18
        surfaceName: "camera"
        frames: toolbar.frames
    }
    component CameraButton: AbstractButton {
        id: button
        property string symbol
        property string help
        width: 26
        height: 28
        hoverEnabled: true
        Accessible.role: Accessible.Button
        ToolTip.text: help
        ToolTip.visible: hovered && help.length > 0
        ToolTip.delay: 500
        contentItem: Item {
            Symbol {
                anchors.centerIn: parent
                name: button.symbol
                size: 17
                color: button.enabled ? Palette.text : Palette.tertiaryText
            }
        }
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 8; visible: parent.visualFocus }
        background: Rectangle {
            radius: 6
            color: button.down ? Palette.fill : "transparent"
        }
    }

    Row {
        id: buttons
        x: 10
        y: 10
        spacing: 4

        CameraButton {
            objectName: "cameraReturn"
            visible: toolbar.barState.showsReturnButton
            symbol: "dodor.head.profile"
            help: "Return to whole dodor"
            Accessible.name: "Return to whole dodor"
            onClicked: toolbar.returnRequested()
        }
        CameraButton {
            objectName: "cameraMotion"
            symbol: toolbar.barState.motionSymbol
            help: toolbar.barState.motionHelp
            enabled: toolbar.barState.motionButtonEnabled
            Accessible.name: toolbar.barState.motionAccessibleName
            onClicked: toolbar.motionToggled()
        }
        Item {
            width: 7
            height: 28
            Rectangle {
                anchors.centerIn: parent
                width: 1
                height: 18
                color: Palette.separator
            }
        }
        CameraButton {
            objectName: "cameraZoomOut"
            symbol: "minus.magnifyingglass"
            help: "Zoom out"
            Accessible.name: "Zoom out"
            onClicked: toolbar.zoomOutRequested()
        }
        CameraButton {
            objectName: "cameraZoomIn"
            symbol: "plus.magnifyingglass"
            help: "Zoom in"
            Accessible.name: "Zoom in"
            onClicked: toolbar.zoomInRequested()
        }
        CameraButton {
            objectName: "cameraFit"
            symbol: "arrow.up.left.and.arrow.down.right"
            help: "Fit current view"
            Accessible.name: "Fit current view"
            onClicked: toolbar.fitRequested()
        }
    }
}
