import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The map's summary card: a title with a spinner while projects load, three numbers and a retry line.
// The Records tile opens the records by source. A pure view of its inputs; it owns only the popover.
Item {
    id: card

    property var summary
    property string title
    property bool hasLoaded
    property bool isLoading
    property bool loadFailed
    // The caller handles retryRequested.
    property bool hasRetry
    property DodorMapSurfaceFrames frames: null
    readonly property alias dashboardState: dashboard
    readonly property alias sourcesPopover: sourcesPopover
    signal retryRequested()

    objectName: "dodorMapDashboard"
    implicitWidth: 340
    implicitHeight: stack.implicitHeight + 32
    width: implicitWidth
    height: implicitHeight

    DodorMapDesktopDashboardState {
        id: dashboard
        summary: card.summary
        title: card.title
        hasLoaded: card.hasLoaded
        isLoading: card.isLoading
        loadFailed: card.loadFailed
        hasRetry: card.hasRetry
    }

    DodorMapDesktopSurface {
        anchors.fill: parent
        radius: 20
        surfaceName: "dashboard"
        frames: card.frames
    }

    // One number with its symbol and title; one accessibility element.
    component DashboardTile: AbstractButton {
        id: tile
        required property int index
        readonly property var tileData: dashboard.tiles[index]
        width: (stack.width - 32) / 3
        height: tileColumn.implicitHeight
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.StaticText
        Accessible.name: tileData.title
        Accessible.description: tileData.accessibleValue
        contentItem: Item {}
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        background: Item {}

        Column {
            id: tileColumn
            spacing: 4
            Text {
                objectName: "dashboardValue" + tile.index
                text: tile.tileData.value
                font.pixelSize: 21
                font.weight: Font.DemiBold
                color: Palette.text
            }
            Row {
                spacing: 4
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: tile.tileData.symbol
                    size: 10
                    color: Palette.secondaryText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.tileData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: Palette.secondaryText
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: tile.index === 0
                    name: "chevron.down"
                    size: 8
                    color: Palette.secondaryText
                }
            }
        }
    }

    // The records by source, under the Records tile, or above it when the window has no room below (the
    // card usually sits at the bottom of the map).
    Popup {
        focus: true
        id: sourcesPopover
        objectName: "dashboardSources"
        parent: recordsTile
        property bool opensUpwards: false
        // Upwards it clears the whole card, not just the tile, so the card's title stays readable.
        property real cardTopInTile: 0
        y: opensUpwards ? cardTopInTile - height - 6 : recordsTile.height + 6
        onAboutToShow: {
            const bottom = recordsTile.mapToItem(null, 0, recordsTile.height).y
            opensUpwards = (recordsTile.Window.height || 0) - bottom < implicitHeight + 6
            cardTopInTile = recordsTile.mapFromItem(card, 0, 0).y
        }
        width: 280
        padding: 20
        visible: dashboard.showsSources
        onClosed: dashboard.showsSources = false
        background: DodorMapDesktopSurface { radius: 12 }
        contentItem: Column {
            spacing: 14
            Text {
                text: dashboard.sourcesTitle
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Palette.text
            }
            Repeater {
                model: dashboard.sourceRows
                delegate: Item {
                    id: sourceRow
                    required property var modelData
                    objectName: "sourceRow_" + modelData.key
                    width: 240
                    height: 18
                    Row {
                        spacing: 6
                        anchors.verticalCenter: parent.verticalCenter
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: sourceRow.modelData.symbol
                            size: 13
                            color: Palette.text
                        }
                        Text {
                            text: sourceRow.modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: Palette.text
                        }
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: sourceRow.modelData.count
                        font.pixelSize: 13
                        color: Palette.secondaryText
                    }
                }
            }
            Text {
                objectName: "sourcesEmptyNote"
                visible: dashboard.showsNoRecordsNote
                text: dashboard.noRecordsText
                font.pixelSize: 13
                color: Palette.secondaryText
            }
            Text {
                objectName: "sourcesLoadedNote"
                visible: dashboard.loadedNote.length > 0
                width: 240
                wrapMode: Text.Wrap
                text: dashboard.loadedNote
                font.pixelSize: 11
                color: Palette.secondaryText
            }
        }
    }

    Column {
        id: stack
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, spinner.height)
            Text {
                id: titleText
                objectName: "dashboardTitle"
                anchors.left: parent.left
                anchors.right: spinner.visible ? spinner.left : parent.right
                anchors.rightMargin: spinner.visible ? 6 : 0
                anchors.verticalCenter: parent.verticalCenter
                text: dashboard.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Palette.secondaryText
            }
            SmallSpinner {
                id: spinner
                objectName: "dashboardSpinner"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                visible: dashboard.isLoading
                running: visible
            }
        }

        Row {
            spacing: 16
            DashboardTile {
                id: recordsTile
                objectName: "dashboardTile0"
                index: 0
                enabled: dashboard.hasLoaded
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                ToolTip.text: dashboard.sourcesHelp
                ToolTip.visible: hovered
                ToolTip.delay: 500
                onClicked: dashboard.toggleSources()
            }
            DashboardTile { objectName: "dashboardTile1"; index: 1 }
            DashboardTile { objectName: "dashboardTile2"; index: 2 }
        }

        AbstractButton {
            objectName: "dashboardRetry"
            visible: dashboard.showsRetry
            width: retryText.implicitWidth
            height: retryText.implicitHeight
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            Accessible.name: retryText.text
            onClicked: card.retryRequested()
            contentItem: Text {
                id: retryText
                text: dashboard.retryText
                font.pixelSize: 11
                color: Palette.accent
            }
        }
    }
}
