import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The map's floating search bar: the query field, a spinner or a clear button, and the filter menu. The
// query and the filter are the host's: edits come out as queryEdited and filterEdited, and the host binds
// the values back in.
Item {
    id: bar
    objectName: "galaxySearchBar"
    // The screen's registry the panel reports its rectangle to; none in previews.
    property DodorMapSurfaceFrames frames: null
    property string query
    // A DocumentFilter; none is the empty filter.
    property var filter
    property bool isSearching: false
    property int resultCount: 0
    property bool fieldFocused: false
    signal queryEdited(string text)
    signal filterEdited(var filter)
    signal fieldFocusEdited(bool focused)
    signal queryChange()
    signal clear()

    readonly property GalaxySearchBarState barState: GalaxySearchBarState {
        query: bar.query
        isSearching: bar.isSearching
        resultCount: bar.resultCount
        onQueryEdited: text => bar.queryEdited(text)
        onFilterEdited: filter => bar.filterEdited(filter)
        // After the binding that moved the query: the host's search notifies that very binding again.
        onQueryChange: Qt.callLater(bar.reportQueryChange)
        onClear: bar.clear()
    }
    Binding {
        target: bar.barState
        property: "filter"
        value: bar.filter
        when: bar.filter !== undefined && bar.filter !== null
    }
    function reportQueryChange() { bar.queryChange() }
    readonly property alias field: field
    readonly property alias filterMenu: filterMenu

    implicitWidth: 300
    implicitHeight: row.implicitHeight + 24
    Component.onCompleted: barState.appear()
    onFieldFocusedChanged: {
        if (fieldFocused && !field.activeFocus)
            field.forceActiveFocus()
    }

    DodorMapDesktopSurface { anchors.fill: parent; radius: 16; surfaceName: "search"; frames: bar.frames }
    // Clicks and the wheel over the bar stay with the bar.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        Symbol {
            name: "magnifyingglass"
            size: 15
            color: Palette.secondaryText
        }
        TextField {
            id: field
            objectName: "galaxySearchField"
            Layout.fillWidth: true
            placeholderText: "Search your dodor"
            text: bar.barState.query
            background: null
            leftPadding: 0
            rightPadding: 0
            font.pixelSize: 13
            color: Palette.text
            placeholderTextColor: Palette.tertiaryText
            onTextEdited: bar.barState.edit(text)
            onAccepted: bar.barState.submit()
            onActiveFocusChanged: {
                if (activeFocus !== bar.fieldFocused)
                    bar.fieldFocusEdited(activeFocus)
            }
        }
        SmallSpinner {
            objectName: "galaxySearchSpinner"
            visible: bar.barState.trailingControl === "spinner"
            running: visible
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        AbstractButton {
            objectName: "galaxySearchClear"
            visible: bar.barState.trailingControl === "clear"
            implicitWidth: 18
            implicitHeight: 18
            hoverEnabled: true
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: "Clear search"
            Accessible.name: "Clear search"
            contentItem: Symbol { name: "xmark.circle.fill"; size: 15; color: Palette.secondaryText }
            onClicked: bar.barState.requestClear()
        }
        AbstractButton {
            id: filterButton
            objectName: "galaxyFilterButton"
            implicitWidth: 22
            implicitHeight: 22
            hoverEnabled: true
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            ToolTip.visible: hovered && !filterMenu.visible
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: "Filter records by type or time"
            Accessible.name: "Filter records"
            contentItem: Symbol {
                objectName: "galaxyFilterSymbol"
                name: bar.barState.filterSymbol
                size: 17
                color: bar.barState.filterActive ? Palette.accent : Palette.secondaryText
            }
            onClicked: filterMenu.popup(filterButton, 0, filterButton.height + 4)

            Menu {
                id: filterMenu
                objectName: "galaxyFilterMenu"
                Menu {
                    id: sourceMenu
                    objectName: "galaxyRecordTypeMenu"
                    title: "Record type"
                    ButtonGroup { id: sourceGroup }
                    Repeater {
                        model: bar.barState.sourceTypeChoices
                        delegate: DodorMapMenuItem {
                            required property var modelData
                            objectName: "galaxyRecordType_" + (modelData.key || "all")
                            text: modelData.label
                            symbol: modelData.symbol
                            reservesSymbol: true
                            checkable: true
                            ButtonGroup.group: sourceGroup
                            checked: bar.barState.sourceTypeKey === modelData.key
                            onTriggered: {
                                bar.barState.chooseSourceType(modelData.key)
                                checked = Qt.binding(() => bar.barState.sourceTypeKey === modelData.key)
                            }
                        }
                    }
                }
                Menu {
                    id: timeMenu
                    objectName: "galaxyTimeMenu"
                    title: "Time"
                    ButtonGroup { id: windowGroup }
                    Repeater {
                        model: bar.barState.windowChoices
                        delegate: DodorMapMenuItem {
                            required property var modelData
                            objectName: "galaxyTime_" + (modelData.key || "any")
                            text: modelData.label
                            checkable: true
                            ButtonGroup.group: windowGroup
                            checked: bar.barState.windowKey === modelData.key
                            onTriggered: {
                                bar.barState.chooseWindow(modelData.key)
                                checked = Qt.binding(() => bar.barState.windowKey === modelData.key)
                            }
                        }
                    }
                }
                DodorMapMenuItem {
                    objectName: "galaxyClearFilters"
                    text: "Clear filters"
                    visible: bar.barState.filterActive
                    onTriggered: bar.barState.clearFilters()
                }
            }
        }
    }
}
