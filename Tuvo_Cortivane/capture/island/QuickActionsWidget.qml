import TuvoCortivane.Capture
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Hover
import TuvoCortivane.Shell
import TuvoCortivane.Calls
import QtQuick
import QtQuick.Controls

// The capture island: a black surface at the top centre of its window that hugs the housing when welded,
// is flat-topped on the shelf and a small pill when floating, and grows to show the six controls, what
// runs, a status row, the call's card or the quick-note composer. Every size comes from the state.
Item {
    id: widget
    objectName: "quickActionsWidget"
    required property QuickActionsWidgetState widgetState
    // Pictures and tests draw the settled state at once.
    property bool animated: true
    readonly property QuickActionsWidgetState ws: widgetState
    readonly property IslandControlsState controls: ws.controls
    readonly property int duration: !animated ? 0 : ReduceMotion.reduceMotion ? 150 : 380

    palette.window: IslandPalette.window
    palette.base: IslandPalette.base
    palette.button: IslandPalette.button
    palette.buttonText: IslandPalette.primary
    palette.windowText: IslandPalette.primary
    palette.text: IslandPalette.primary
    palette.highlight: IslandPalette.brand

    // The hover zone behind the surface: as large as the expanded island (and what is drawn), so the
    // growing island never pushes the pointer out; it takes no clicks.
    Item {
        id: hoverZone
        objectName: "quickActionsHoverZone"
        width: widget.ws.hoverZoneWidth
        height: widget.ws.hoverZoneHeight
        x: islandSurface.x + (islandSurface.width - width) / 2
        y: islandSurface.y
        function reportOrigin() { widget.ws.setHoverZoneOrigin(Qt.point(x - islandSurface.x, y - islandSurface.y)) }
        onXChanged: reportOrigin()
        onYChanged: reportOrigin()
        Component.onCompleted: reportOrigin()

        AlwaysOnHoverReader {
            objectName: "quickActionsHoverReader"
            anchors.fill: parent
            onChanged: inside => widget.ws.hoverChanged(inside)
        }
        PointerLocationReader {
            id: pointerReader
            objectName: "quickActionsPointerReader"
            anchors.fill: parent
            onChanged: widget.ws.pointerMoved(hasPoint, point)
        }
    }

    NotchIslandShapeItem {
        id: islandSurface
        objectName: "quickActionsIslandSurface"
        readonly property real trayHeight: tray.item ? tray.item.implicitHeight : 0
        // Centred on its width as drawn: while it grows the window's input shape (this frame) stays under
        // the pointer that made it grow, so a press there is not let through to the window beneath.
        x: Math.round((widget.width - (widget.ws.leftPadding + width + widget.ws.rightPadding)) / 2
                      + widget.ws.leftPadding)
        y: widget.ws.topPadding
        width: widget.ws.islandWidth
        height: widget.ws.barHeight + trayHeight
        flare: widget.ws.flare
        topRadius: widget.ws.topRadius
        bottomRadius: widget.ws.bottomRadius
        color: widget.ws.fillColor
        rimColor: widget.ws.rimColor
        clip: true

        Behavior on width { enabled: widget.duration > 0; NumberAnimation { duration: widget.duration; easing.type: Easing.OutCubic } }
        Behavior on height { enabled: widget.duration > 0; NumberAnimation { duration: widget.duration; easing.type: Easing.OutCubic } }
        Behavior on bottomRadius { enabled: widget.duration > 0; NumberAnimation { duration: widget.duration } }
        Behavior on rimColor { enabled: widget.duration > 0; ColorAnimation { duration: widget.duration } }

        // The surface's frame in the window, as drawn.
        function report() { widget.ws.reportSurfaceFrame(Qt.rect(x, y, width, height)) }
        onXChanged: report()
        onYChanged: report()
        onWidthChanged: report()
        onHeightChanged: report()
        Component.onCompleted: report()

        // Taps outside the controls; the controls take their own clicks first.
        MouseArea {
            id: background
            objectName: "quickActionsIslandTapArea"
            anchors.fill: parent
            hoverEnabled: true
            onClicked: widget.ws.islandTapped()
            ToolTip.text: widget.controls.islandTooltip
            ToolTip.visible: containsMouse && widget.controls.activeHintControl === "" && !widget.ws.noteMode
            ToolTip.delay: AppToolTip.delay
        }

        Row {
            id: topRow
            objectName: "quickActionsIslandTopRow"
            height: widget.ws.barHeight

            // Left ear: the logo when collapsed, the capture controls when expanded; hugging the centre.
            Item {
                objectName: "quickActionsLeftEar"
                width: widget.ws.leftEarWidth + widget.ws.earExtension
                height: parent.height

                Symbol {
                    objectName: "quickActionsLogo"
                    anchors.right: parent.right
                    anchors.rightMargin: (widget.ws.earSize - 20) / 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    name: "waveform"
                    size: 16
                    color: IslandPalette.brand
                    transformOrigin: Item.Right
                    scale: widget.controls.markScale
                    opacity: widget.controls.markOpacity
                }
                Row {
                    objectName: "quickActionsCaptureGroup"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    transformOrigin: Item.Right
                    scale: widget.controls.groupScale
                    opacity: widget.controls.groupOpacity
                    enabled: widget.controls.showsControls
                    Repeater {
                        model: ["dictate", "memo", "meeting"]
                        delegate: IslandControlButton {
                            required property string modelData
                            control: modelData
                            controls: widget.controls
                            surface: islandSurface
                        }
                    }
                }
            }

            // The housing's gap, only when welded.
            Item {
                width: widget.ws.housingWidth
                height: parent.height
            }

            // Right ear: what runs, else the accent bar (or the focus ring) collapsed and the tool
            // controls expanded.
            Item {
                objectName: "quickActionsRightEar"
                width: widget.ws.rightEarWidth + widget.ws.earExtension
                height: parent.height
                readonly property bool live: widget.ws.liveStates.slot !== ""

                IslandLiveStates {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    liveStates: widget.ws.liveStates
                    availableWidth: parent.width
                    fadeDuration: widget.animated ? 150 : 0
                }
                Item {
                    anchors.fill: parent
                    visible: !parent.live
                    Item {
                        id: idleMark
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: widget.controls.focusActive ? focusRing.implicitWidth + 20 : Math.max(widget.ws.earSize - 20, 10) + 10
                        height: 20
                        transformOrigin: Item.Left
                        scale: widget.controls.markScale
                        opacity: widget.controls.markOpacity
                        Rectangle {
                            objectName: "quickActionsAccentBar"
                            visible: !widget.controls.focusActive
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(widget.ws.earSize - 20, 10)
                            height: 2.5
                            radius: 1.25
                            color: IslandPalette.brand
                        }
                        IslandTimerFace {
                            id: focusRing
                            objectName: "quickActionsFocusIndicator"
                            visible: widget.controls.focusActive
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            ringOnly: true
                            controls: widget.controls
                        }
                    }
                    Row {
                        objectName: "quickActionsToolGroup"
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        transformOrigin: Item.Left
                        scale: widget.controls.groupScale
                        opacity: widget.controls.groupOpacity
                        enabled: widget.controls.showsControls
                        Repeater {
                            model: ["call", "note", "timer"]
                            delegate: IslandControlButton {
                                required property string modelData
                                control: modelData
                                controls: widget.controls
                                surface: islandSurface
                            }
                        }
                    }
                }
            }
        }

        // The grip line of an island that is not welded: full in the pill, shrunk and faded otherwise.
        Rectangle {
            objectName: "quickActionsGripLine"
            visible: !widget.ws.isWelded
            anchors.horizontalCenter: topRow.horizontalCenter
            y: (widget.ws.barHeight - height) / 2
            width: 40
            height: 2.5
            radius: 1.25
            color: IslandPalette.brand
            transform: Scale { origin.x: 20; xScale: widget.ws.isPill ? 1 : 0.3 }
            opacity: widget.ws.isPill ? 1 : 0
        }

        // The hint under the housing while welded.
        Text {
            objectName: "quickActionsHousingHint"
            visible: widget.ws.isWelded && widget.controls.activeHint !== ""
            x: widget.ws.leftEarWidth + widget.ws.earExtension + 8
            y: widget.ws.barHeight - 4 - height
            width: Math.max(0, widget.ws.housingWidth - 16)
            height: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: widget.controls.activeHint
            font.pixelSize: 10
            font.weight: Font.Medium
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            elide: Text.ElideRight
            color: IslandPalette.secondary
        }

        // The tray under the top row.
        Loader {
            id: tray
            objectName: "quickActionsTray"
            y: widget.ws.barHeight
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: widget.ws.tray === "callBody" ? callBody
                           : widget.ws.tray === "composer" ? composer
                           : widget.ws.tray === "status" ? statusRow
                           : widget.ws.tray === "floatingHint" ? floatingHint
                           : null
        }
    }

    Component {
        id: callBody
        TuvoCallIslandBody {
            bodyState: widget.ws.callBody
        }
    }
    Component {
        id: composer
        IslandQuickNoteComposer { composerState: widget.ws.composer }
    }
    Component {
        id: statusRow
        IslandStatusRows { statusRows: widget.ws.statusRows; fadeDuration: widget.animated ? 150 : 0 }
    }
    Component {
        id: floatingHint
        Item {
            objectName: "quickActionsFloatingHint"
            implicitWidth: widget.ws.islandWidth
            implicitHeight: 16 + 4
            Text {
                x: 10
                width: parent.width - 20
                height: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: widget.controls.activeHint
                font.pixelSize: 10
                font.weight: Font.Medium
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                elide: Text.ElideRight
                color: IslandPalette.secondary
            }
        }
    }
}
