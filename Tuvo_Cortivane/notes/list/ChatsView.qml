import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.ProjectList
import TuvoCortivane.Recorder
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The notes page: the list with its search, filters and waiting recordings on the left, the selected
// note's page on the right. A new page state (and list model) each time the notes route is shown.
Item {
    id: root
    objectName: "chatsView"
    // The note opened first, as an upper-case id; empty for none.
    property string initialEntryID
    // Given by tests; otherwise the page's own over the app's services.
    property ChatsViewState viewState: ChatsViewState { initialEntryID: root.initialEntryID }

    Component.onCompleted: viewState.appeared()

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                root.viewState.becameActive()
        }
    }
    Shortcut {
        sequence: "Ctrl+Shift+N"
        context: Qt.WindowShortcut
        enabled: root.visible && !root.viewState.model.isCreatingEntry
        onActivated: root.viewState.createBlankNote()
    }
    Shortcut {
        sequences: ["Ctrl+Backspace", StandardKey.Delete]
        context: Qt.WindowShortcut
        // Text fields keep Delete for themselves.
        enabled: root.visible && !(root.Window.activeFocusItem instanceof TextInput)
                 && !(root.Window.activeFocusItem instanceof TextEdit)
        onActivated: root.viewState.requestDeleteSelected()
    }

    SplitView {
        id: panes
        anchors.fill: parent
        orientation: Qt.Horizontal

        Rectangle {
            id: listPane
            objectName: "chatsListPane"
            // The note's pane keeps its 400 px (and the handle) at every window size; the list gives way,
            // down to 200 px at the window's minimum.
            readonly property real roomForList: Math.max(200, panes.width - 404)
            SplitView.minimumWidth: Math.min(320, roomForList)
            SplitView.preferredWidth: Math.min(360, roomForList)
            SplitView.maximumWidth: Math.min(480, roomForList)
            color: Palette.surface

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    Rectangle {
                        objectName: "chatsSearchBar"
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        Layout.topMargin: 10
                        Layout.bottomMargin: 10
                        implicitHeight: searchRow.implicitHeight + 16
                        radius: height / 2
                        color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.03)
                        border.width: 1
                        border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)

                        RowLayout {
                            id: searchRow
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 8
                            Symbol { name: "magnifyingglass"; size: 13; color: Palette.secondaryText }
                            TextField {
                                id: searchField
                                objectName: "chatsSearchField"
                                Layout.fillWidth: true
                                placeholderText: qsTr("Search notes")
                                background: null
                                padding: 0
                                text: root.viewState.model.searchText
                                onTextEdited: root.viewState.model.searchText = text
                            }
                            ProjectFilterMenu {
                                selection: root.viewState.filterProjectId
                                onSelectionChanged: {
                                    if (selection.toUpperCase() !== root.viewState.filterProjectId)
                                        root.viewState.filterProjectId = selection
                                }
                            }
                            ToolButton {
                                objectName: "chatsSharedToggle"
                                visible: root.viewState.model.hasSharedEntries
                                flat: true
                                onClicked: root.viewState.toggleShared()
                                contentItem: Symbol {
                                    name: root.viewState.sharedToggleSymbol
                                    size: 13
                                    color: root.viewState.model.hideSharedWithMe ? Palette.secondaryText : Palette.accent
                                }
                                ToolTip.visible: hovered
                                ToolTip.delay: AppToolTip.delay
                                ToolTip.text: root.viewState.sharedToggleHelp
                            }
                            ToolButton {
                                objectName: "chatsClearSearch"
                                visible: root.viewState.model.searchText.length > 0
                                flat: true
                                onClicked: root.viewState.clearSearch()
                                contentItem: Symbol { name: "xmark.circle.fill"; size: 13; color: Palette.secondaryText }
                                Accessible.name: qsTr("Clear search")
                            }
                        }
                    }

                    RoundButton {
                        objectName: "chatsNewNote"
                        Layout.rightMargin: 12
                        implicitWidth: 30
                        implicitHeight: 30
                        enabled: !root.viewState.model.isCreatingEntry
                        opacity: enabled ? 1 : 0.5
                        onClicked: root.viewState.createBlankNote()
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 17; visible: parent.visualFocus }
                        background: Rectangle { radius: 15; color: Palette.prominentFill }
                        contentItem: Symbol { name: "plus"; size: 13; color: Palette.onFill }
                        Accessible.name: qsTr("New note")
                        ToolTip.visible: hovered
                        ToolTip.delay: AppToolTip.delay
                        ToolTip.text: qsTr("New note (Ctrl+Shift+N)")
                    }
                }

                LoadFailureBanner {
                    objectName: "chatsErrorLine"
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    Layout.bottomMargin: 6
                    text: root.viewState.model.errorMessage
                    offersRetry: root.viewState.model.loadFailed
                    busy: root.viewState.model.isLoading
                    onRetry: root.viewState.model.requestRefresh()
                }

                SourceFilterRow {
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    Layout.bottomMargin: 10
                    selection: root.viewState.sourceSelection
                    availableSources: root.viewState.availableSources
                    onPicked: (selection) => root.viewState.sourceSelection = selection
                }

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }

                PendingCapturesSection {
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    captures: PendingCapturesModel {}
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    SmallSpinner {
                        objectName: "chatsSpinner"
                        anchors.centerIn: parent
                        visible: root.viewState.content === "spinner"
                        running: visible
                        implicitWidth: 28
                        implicitHeight: 28
                    }

                    ListView {
                        id: list
                        objectName: "chatsList"
                        anchors.fill: parent
                        visible: root.viewState.content === "list"
                        clip: true
                        model: root.viewState.rows
                        // Rows are made as they come into view, each at once. Rows made ahead of the view take
                        // later frames, and those half made when a load replaced the list or the page went stayed
                        // alive outside any page.
                        cacheBuffer: 0
                        currentIndex: root.viewState.selectedRow
                        highlightMoveDuration: 0
                        // The selection's fill is faint: while the keys are in the list, a ring marks their row.
                        highlight: Rectangle {
                            color: Palette.selection
                            radius: 6
                            ListKeyRing { anchors.fill: parent; radius: 6; visible: list.activeFocus }
                        }
                        // A row that leaves the view is given to one coming in, not made anew.
                        reuseItems: true
                        // The list keys move the selection (and so the open note); Tab from the search field
                        // comes here.
                        activeFocusOnTab: true
                        keyNavigationEnabled: false
                        Keys.onPressed: event => {
                            const ids = root.viewState.visibleIds
                            const rowHeight = currentItem ? currentItem.height : 56
                            const to = ListKeyMove.target(event.key, event.modifiers, currentIndex, ids.length,
                                                          ListKeyMove.rowsPerPage(height, rowHeight))
                            if (to < 0)
                                return
                            event.accepted = true
                            root.viewState.selectedEntryId = ids[to]
                            positionViewAtIndex(to, ListView.Contain)
                            keyedRow.follow()
                            loadOlderInView()
                        }
                        KeyedRowFollower {
                            id: keyedRow
                            view: list
                            row: list.currentItem
                            onPlaceRequested: list.positionViewAtIndex(list.currentIndex, ListView.Contain)
                        }
                        ScrollBar.vertical: ScrollBar { objectName: "chatsScrollBar" }
                        // The older-entries row asks for the next page whenever the list's end is in view, however
                        // it got there (wheel, scroll bar, keys, a short list), and again after each load.
                        function endInView() {
                            const footerInView = footerItem !== null && footerItem.y < contentY + height
                            const lastRowInView = count === 0 || indexAt(width / 2, contentY + height - 1) === count - 1
                            return atYEnd || footerInView || lastRowInView
                        }
                        function loadOlderInView() {
                            if (visible && root.viewState.showsOlderRow && endInView())
                                root.viewState.loadOlder()
                        }
                        // Where the user put the list: at its end, the end follows the pages that arrive (and the
                        // list's estimate of its length as rows are laid out); anywhere else it stays. A row the
                        // keys reached stays in view instead: it is the open note.
                        property bool keepsToEnd: false
                        property int shownCount: 0
                        onAtYEndChanged: loadOlderInView()
                        onContentYChanged: {
                            keepsToEnd = count > 0 && endInView()
                            loadOlderInView()
                        }
                        onVisibleChanged: loadOlderInView()
                        onContentHeightChanged: {
                            if (keepsToEnd && !atYEnd)
                                Qt.callLater(list.followEnd)
                            loadOlderInView()
                        }
                        function followEnd() {
                            if (keepsToEnd && !atYEnd && !keyedRow.following)
                                positionViewAtEnd()
                        }
                        onCountChanged: {
                            // After the list has laid the new rows out.
                            if (keepsToEnd && count > shownCount)
                                Qt.callLater(list.followEnd)
                            shownCount = count
                            loadOlderInView()
                        }
                        Connections {
                            target: root.viewState
                            function onListChanged() { list.loadOlderInView() }
                        }
                        Connections {
                            target: root.viewState.model
                            function onIsLoadingMoreChanged() { list.loadOlderInView() }
                        }
                        delegate: EntryListRow {
                            id: noteRow
                            required property string entryId
                            isCurrent: ListView.isCurrentItem
                            width: ListView.view.width - 16
                            x: 8
                            // A row kept aside for reuse stays where it was, undrawn: hidden, nothing reaches it.
                            property bool pooled: false
                            visible: !pooled
                            ListView.onPooled: { pooled = true; closePopups() }
                            ListView.onReused: pooled = false
                            rowState: EntryListRowState {
                                list: root.viewState.model
                                entryId: noteRow.entryId
                                showsProjectChip: true
                            }
                            // A click on a row takes the keyboard out of any field to the list, so the page's
                            // keys and the list keys work.
                            TapHandler {
                                onTapped: {
                                    list.forceActiveFocus(Qt.MouseFocusReason)
                                    root.viewState.selectedEntryId = noteRow.entryId
                                }
                            }
                        }
                        footer: RowLayout {
                            objectName: "chatsOlderRow"
                            width: ListView.view.width
                            height: visible ? 36 : 0
                            visible: root.viewState.showsOlderRow
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            SmallSpinner { implicitWidth: 16; implicitHeight: 16; running: parent.visible }
                            Label {
                                text: qsTr("Loading older entries…")
                                font.pixelSize: 11
                                color: Palette.secondaryText
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }

                    ColumnLayout {
                        objectName: "chatsEmptyState"
                        anchors.centerIn: parent
                        visible: root.viewState.content === "empty"
                        spacing: 12
                        Symbol { Layout.alignment: Qt.AlignHCenter; name: "book"; size: 32; color: Palette.secondaryText }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: root.viewState.emptyTitle
                            color: Palette.secondaryText
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            visible: !root.viewState.emptyOffersNewEntry
                            text: qsTr("Try a different search or filter.")
                            font.pixelSize: 11
                            color: Palette.tertiaryText
                        }
                        ProminentButton {
                            objectName: "chatsEmptyNewEntry"
                            Layout.alignment: Qt.AlignHCenter
                            visible: root.viewState.emptyOffersNewEntry
                            enabled: !root.viewState.model.isCreatingEntry
                            highlighted: true
                            text: qsTr("New Entry")
                            icon.name: "list-add"
                            onClicked: root.viewState.createBlankNote()
                        }
                    }
                }
            }

            ConfirmDelete { confirmation: root.viewState.model.deleteConfirmation }
        }

        Item {
            objectName: "chatsDetailPane"
            SplitView.minimumWidth: 400
            SplitView.fillWidth: true

            ColumnLayout {
                anchors.centerIn: parent
                visible: !root.viewState.showsSelectedEntry
                spacing: 14
                Symbol { Layout.alignment: Qt.AlignHCenter; name: "doc.text"; size: 44; color: Palette.secondaryText }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Select an entry")
                    font.pixelSize: 20
                    color: Palette.secondaryText
                }
            }

            // Rebuilt for every selected note, so each note gets a fresh page.
            Repeater {
                model: root.viewState.showsSelectedEntry ? [root.viewState.selectedEntryId] : []
                delegate: ChatDetailView {
                    required property string modelData
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    viewState: ChatDetailViewState {
                        Component.onCompleted: root.viewState.preparePage(this)
                    }
                }
            }
        }
    }
}
