import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Probing
import QtQuick
import QtQuick.Controls

// The details column of the dodor map: the centre with its counts and commands, the listed records or
// categories, the pairs between categories, the open tasks and the other projects. Every tap goes to the
// map's model through the inspector's state. The host docks it (`closable`) or shows it in a popover that
// it closes when asked to leave (`leavesFirst`); it keeps `hoveredNodeID` from `hoveredNodeWritten`.
Item {
    id: inspectorRoot
    objectName: "dodorMapInspector"
    // The map's DodorMapViewModel and the exploration it shows.
    property QtObject vm
    property var exploration
    property string hoveredNodeID
    property string highlightedNodeID
    property bool closable: false
    property bool leavesFirst: false
    readonly property DodorMapInspectorState inspectorState: inspectorState
    readonly property var content: inspectorState.content
    signal closeRequested()
    signal leaveRequested()
    signal hoveredNodeWritten(string nodeId)

    width: 292
    clip: true
    Accessible.role: Accessible.Grouping
    Accessible.name: "Dodor map details"

    DodorMapInspectorState {
        id: inspectorState
        vm: inspectorRoot.vm
        exploration: inspectorRoot.exploration
        hoveredNodeId: inspectorRoot.hoveredNodeID
        highlightedNodeId: inspectorRoot.highlightedNodeID
        closable: inspectorRoot.closable
        leavesFirst: inspectorRoot.leavesFirst
        darkAppearance: Palette.dark
        onCloseRequested: inspectorRoot.closeRequested()
        onLeaveRequested: inspectorRoot.leaveRequested()
        onHoveredNodeIdChanged: {
            if (hoveredNodeId !== inspectorRoot.hoveredNodeID)
                inspectorRoot.hoveredNodeWritten(hoveredNodeId)
        }
        // A new centre starts at the top; the same centre keeps its place.
        onCenterKeyChanged: scroller.contentY = 0
    }

    HoverHandler {
        id: pointer
        onPointChanged: if (hovered) inspectorState.applyPointer(point.position)
        onHoveredChanged: if (!hovered) inspectorState.endPointer()
    }
    Component.onDestruction: inspectorState.clearHover()

    Column {
        id: headerBlock
        objectName: "inspectorHeader"
        x: 20
        y: 20
        width: inspectorRoot.width - 40
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(topLabel.implicitHeight, closeButton.visible ? closeButton.height : 0)
            Row {
                id: topLabel
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Symbol { name: inspectorRoot.content.topSymbol; size: 11; color: Palette.secondaryText }
                Text {
                    objectName: "inspectorTopLabel"
                    text: inspectorRoot.content.topLabel
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
            }
            AbstractButton {
                id: closeButton
                objectName: "inspectorClose"
                visible: inspectorRoot.closable
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                hoverEnabled: true
                onClicked: inspectorState.close()
                ToolTip.text: "Hide details"
                ToolTip.visible: hovered
                ToolTip.delay: 500
                Accessible.name: "Hide details"
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                background: Item {}
                contentItem: Symbol { name: "xmark"; size: 13; color: Palette.secondaryText }
            }
        }

        Text {
            objectName: "inspectorTitle"
            width: parent.width
            text: inspectorRoot.content.title
            font.family: "Noto Serif"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: Palette.text
            wrapMode: Text.Wrap
            ProbeAnchorView { anchors.fill: parent; anchorId: "title" }
        }

        Text {
            objectName: "inspectorSourceLabel"
            visible: inspectorRoot.content.centerKind === "record"
            text: inspectorRoot.content.sourceLabel
            font.pixelSize: 11
            color: Palette.secondaryText
        }
        Row {
            objectName: "inspectorCounts"
            visible: inspectorRoot.content.centerKind !== "record"
            spacing: 14
            Row {
                spacing: 4
                Symbol { name: "doc.text"; size: 11; color: Palette.secondaryText }
                Text {
                    objectName: "inspectorRecordCount"
                    text: inspectorRoot.content.recordCountText
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
            }
            Text {
                objectName: "inspectorCategoryCount"
                visible: text.length > 0
                text: inspectorRoot.content.categoryCountText
                font.pixelSize: 11
                color: Palette.secondaryText
            }
        }

        Row {
            visible: inspectorRoot.content.showsOpenRecord
            spacing: 8
            ProminentButton {
                objectName: "openRecordButton"
                text: "Open record"
                onClicked: inspectorState.openRecord()
            }
            Button {
                objectName: "copyButton"
                text: "Copy"
                onClicked: inspectorState.copy()
            }
        }
        Text {
            objectName: "inspectorStatus"
            visible: inspectorRoot.content.showsOpenRecord && text.length > 0
            width: parent.width
            text: inspectorRoot.content.statusMessage
            font.pixelSize: 11
            color: Palette.secondaryText
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "openProjectButton"
            visible: inspectorRoot.content.showsOpenProject
            text: "Open project"
            onClicked: inspectorState.openProject()
            ProbeAnchorView { anchors.fill: parent; anchorId: "open-project" }
        }
    }

    Rectangle {
        id: divider
        y: headerBlock.y + headerBlock.height + 20
        width: inspectorRoot.width
        height: 1
        color: Palette.separator
    }

    Flickable {
        id: scroller
        objectName: "inspectorScroll"
        y: divider.y + 1
        width: inspectorRoot.width
        height: Math.max(0, inspectorRoot.height - y)
        contentWidth: width
        contentHeight: sections.height + 36
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: sections
            x: 18
            y: 18
            width: scroller.width - 36
            // ↑/↓ (and Page Up/Down, Home/End) move the keyboard through the rows of every list of the panel, top
            // to bottom; Return explores or opens the one that holds it.
            Keys.onPressed: event => {
                const row = ListKeyMove.rowIn(sections, "inspectorListRow", event.key, event.modifiers, scroller.height)
                if (!row)
                    return
                event.accepted = true
                row.forceActiveFocus(Qt.TabFocusReason)
                ScrollIntoView.reveal(scroller, row)
            }
            spacing: 22

            Text {
                objectName: "inspectorSnippet"
                visible: text.length > 0
                width: parent.width
                text: inspectorRoot.content.snippet
                font.pixelSize: 12
                color: Palette.secondaryText
                wrapMode: Text.Wrap
                maximumLineCount: 5
                elide: Text.ElideRight
            }

            Column {
                objectName: "inspectorItems"
                width: parent.width
                spacing: 8
                Item {
                    width: parent.width
                    height: listTitle.implicitHeight
                    Text {
                        id: listTitle
                        objectName: "inspectorListTitle"
                        text: inspectorRoot.content.listTitle
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Palette.text
                    }
                    Text {
                        objectName: "inspectorItemCount"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: inspectorRoot.content.itemCount
                        font.pixelSize: 11
                        color: Palette.secondaryText
                    }
                }
                Text {
                    objectName: "inspectorEmpty"
                    visible: text.length > 0
                    topPadding: 8
                    bottomPadding: 8
                    text: inspectorRoot.content.emptyText
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
                Repeater {
                    model: inspectorRoot.content.itemRows
                    delegate: InspectorNodeRow {
                        required property var modelData
                        row: modelData
                        inspector: inspectorState
                        space: inspectorRoot
                    }
                }
            }

            Column {
                objectName: "inspectorBetween"
                visible: inspectorRoot.content.showsBetween
                width: parent.width
                spacing: 10
                Text {
                    text: "Between categories"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Palette.text
                }
                Text {
                    text: "Counts show related record pairs."
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
                Repeater {
                    model: inspectorRoot.content.pairRows
                    delegate: InspectorPairRow {
                        required property var modelData
                        row: modelData
                        inspector: inspectorState
                        space: inspectorRoot
                    }
                }
            }

            InspectorDisclosure {
                objectName: "tasksDisclosure"
                visible: inspectorRoot.content.taskRows.length > 0
                width: parent.width
                title: inspectorRoot.content.tasksTitle
                expanded: inspectorState.showTasks
                reduceMotion: ReduceMotion.reduceMotion
                probeId: "tasks-header"
                onToggled: (value) => inspectorState.showTasks = value
                content: Component {
                    Column {
                        spacing: 2
                        Repeater {
                            model: inspectorRoot.content.taskRows
                            delegate: InspectorTaskRow {
                                required property var modelData
                                row: modelData
                                inspector: inspectorState
                                space: inspectorRoot
                            }
                        }
                    }
                }
            }

            AppSwitch {
                objectName: "includeOtherProjects"
                visible: inspectorRoot.content.showsIncludeSwitch
                text: inspectorRoot.content.includeTitle
                font.pixelSize: 11
                checked: inspectorState.includeOtherProjects
                onToggled: inspectorState.includeOtherProjects = checked
            }

            InspectorDisclosure {
                objectName: "othersDisclosure"
                visible: inspectorRoot.content.showsOthers
                width: parent.width
                title: inspectorRoot.content.othersTitle
                expanded: inspectorState.showOtherProjects
                reduceMotion: ReduceMotion.reduceMotion
                probeId: "others-header"
                onToggled: (value) => inspectorState.showOtherProjects = value
                content: Component {
                    Column {
                        spacing: 5
                        Repeater {
                            model: inspectorRoot.content.otherRows
                            delegate: InspectorNodeRow {
                                required property var modelData
                                row: modelData
                                inspector: inspectorState
                                space: inspectorRoot
                            }
                        }
                    }
                }
            }

            Button {
                objectName: "inspectorRetry"
                visible: inspectorRoot.content.showsRetry
                text: "Some records couldn’t load. Retry"
                font.pixelSize: 11
                onClicked: inspectorState.retry()
            }
        }
    }

    // Hover reports stop at the scroller's frame, so a row scrolled out of sight cannot be hovered.
    Item {
        x: scroller.x
        y: scroller.y
        width: scroller.width
        height: scroller.height
        InspectorHoverFrameReporter {
            anchors.fill: parent
            frameKey: "viewport"
            inspector: inspectorState
            space: inspectorRoot
        }
    }
}
