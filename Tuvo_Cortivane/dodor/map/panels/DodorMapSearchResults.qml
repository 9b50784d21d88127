import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// The search results panel under the map's search bar: how many records match (or that the search still
// runs, or found nothing) and one row per match; a row centres the map on its record.
Item {
    id: panel
    objectName: "dodorMapSearchResults"
    // The screen's registry the panel reports its rectangle to; none in previews.
    property DodorMapSurfaceFrames frames: null
    // The map's DodorMapViewModel.
    property QtObject model
    readonly property DodorMapSearchResultsState resultsState: DodorMapSearchResultsState { model: panel.model }

    implicitWidth: 310
    implicitHeight: column.implicitHeight + 24

    DodorMapDesktopSurface { anchors.fill: parent; radius: 18; surfaceName: "results"; frames: panel.frames }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Column {
        id: column
        x: 12
        y: 12
        width: panel.width - 24
        spacing: 8
        Text {
            objectName: "searchResultsCount"
            text: panel.resultsState.countLine
            font.pixelSize: 12
            color: Palette.secondaryText
        }
        ListView {
            id: list
            objectName: "searchResultsList"
            visible: panel.resultsState.showsList
            width: parent.width
            // A list of no height makes no rows and so never learns its content's height: it starts at
            // the ceiling and shrinks to its rows once they are laid out.
            height: count === 0 ? 0 : Math.min(contentHeight > 0 ? contentHeight : maximumHeight, maximumHeight)
            readonly property real maximumHeight: 230
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: panel.resultsState.rows
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn; visible: list.contentHeight > list.height }
            // The list keys move the current hit and the keyboard with it (Tab reaches the rows themselves);
            // Space on it centres the map.
            keyNavigationEnabled: false
            currentIndex: -1
            highlightMoveDuration: 0
            highlight: ListKeyRing { visible: list.activeFocus; radius: 6 }
            Keys.onPressed: event => {
                if (!ListKeyMove.moveCurrent(list, event.key, event.modifiers))
                    return
                event.accepted = true
                list.currentItem.forceActiveFocus(Qt.TabFocusReason)
            }
            delegate: AbstractButton {
                id: resultRow
                required property var modelData
                required property int index
                objectName: "searchResult_" + index
                width: list.width
                hoverEnabled: true
                // A row reached by Tab shows whole, and is the one the list keys move from.
                onActiveFocusChanged: if (activeFocus) {
                    list.currentIndex = index
                    ScrollIntoView.reveal(list, resultRow, 4)
                }
                // Rows come and go as the list scrolls; the keys step in the rows' own order.
                Keys.onTabPressed: event => event.accepted = ListTabOrder.step(list, resultRow, index, true)
                Keys.onBacktabPressed: event => event.accepted = ListTabOrder.step(list, resultRow, index, false)
                padding: 7
                Accessible.name: modelData.label
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 8; visible: parent.visualFocus }
                background: Rectangle {
                    radius: 6
                    color: resultRow.hovered ? Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.06) : "transparent"
                }
                contentItem: Row {
                    spacing: 8
                    Symbol {
                        name: resultRow.modelData.symbol
                        size: 14
                        color: Palette.secondaryText
                    }
                    Column {
                        width: resultRow.availableWidth - 22
                        spacing: 3
                        Text {
                            width: parent.width
                            text: resultRow.modelData.label
                            font.pixelSize: 13
                            color: Palette.text
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                        Text {
                            visible: resultRow.modelData.projectName.length > 0
                            width: parent.width
                            text: resultRow.modelData.projectName
                            font.pixelSize: 11
                            color: Palette.secondaryText
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                        }
                    }
                }
                onClicked: panel.resultsState.choose(modelData.id)
            }
        }
    }
}
