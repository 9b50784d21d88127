import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.Links
import TuvoCortivane.SharePicker
import TuvoCortivane.Media
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The media library: saved photos, videos and posts in a paged grid with search, a project filter and
// a detail sheet.
Item {
    id: root
    objectName: "mediaLibraryView"
    Accessible.name: "mac-media-library"
    // Called with a note id when the user opens the note of a saved item.
    signal openEntry(string entryId)
    // Rebuilt when the account changes.
    property string accountId
    readonly property MacMediaLibraryViewState page: MacMediaLibraryViewState {
        accountId: root.accountId
        onOpenEntry: (entryId) => root.openEntry(entryId)
        onSheetOpenChanged: sheetOpen ? detailSheet.open() : detailSheet.close()
    }

    Component.onCompleted: page.appear()
    Component.onDestruction: page.disappear()

    Rectangle {
        anchors.fill: parent
        color: Palette.window
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "mediaHeader"
            Layout.fillWidth: true
            Layout.margins: 24
            spacing: 14
            // In a narrow window the subtitle wraps and the search field and the picker shrink, so the
            // refresh button stays in reach.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 110
                spacing: 4
                Label {
                    objectName: "mediaTitle"
                    Layout.fillWidth: true
                    text: qsTr("Media")
                    elide: Text.ElideRight
                    font.pixelSize: 26
                    font.weight: Font.DemiBold
                    color: Palette.text
                }
                Label {
                    objectName: "mediaSubtitle"
                    Layout.fillWidth: true
                    text: qsTr("Your saved photos, videos, and posts")
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Palette.secondaryText
                }
            }
            TextField {
                objectName: "mediaSearchField"
                Layout.fillWidth: true
                Layout.minimumWidth: 120
                Layout.maximumWidth: 220
                Layout.preferredWidth: 220
                placeholderText: qsTr("Search media")
                text: root.page.search
                onTextEdited: root.page.search = text
            }
            ComboBox {
                objectName: "mediaProjectPicker"
                Layout.fillWidth: true
                Layout.minimumWidth: 110
                Layout.maximumWidth: 180
                Layout.preferredWidth: 180
                model: root.page.projectOptions
                textRole: "name"
                valueRole: "id"
                currentIndex: Math.max(0, indexOfValue(root.page.projectID))
                onActivated: {
                    root.page.projectID = currentValue
                    currentIndex = Qt.binding(() => Math.max(0, indexOfValue(root.page.projectID)))
                }
                Accessible.name: qsTr("Filter media by project")
            }
            ToolButton {
                objectName: "mediaRefresh"
                enabled: !root.page.isLoading
                contentItem: Symbol {
                    name: "arrow.clockwise"
                    size: 16
                    color: parent.enabled ? Palette.text : Palette.tertiaryText
                }
                Accessible.name: qsTr("Refresh media")
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: qsTr("Refresh media")
                onClicked: root.page.refresh()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Palette.separator }

        LoadFailureBanner {
            objectName: "mediaRefreshFailed"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: visible ? 12 : 0
            text: root.page.showsErrorAboveGrid ? root.page.errorMessage : ""
            busy: root.page.isLoading
            onRetry: root.page.tryAgain()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            GridView {
                id: grid
                objectName: "mediaGrid"
                readonly property real available: width - 48
                readonly property int columns: Math.max(1, Math.floor((available + 18) / (170 + 18)))
                readonly property real cardWidth: Math.min(256, (available + 18) / columns - 18)
                anchors.fill: parent
                anchors.leftMargin: 24
                anchors.rightMargin: 0
                topMargin: 24
                bottomMargin: 24
                visible: root.page.contentState === "grid"
                clip: true
                model: root.page.cards
                cellWidth: cardWidth + 18
                cellHeight: Math.round(cardWidth / 0.8) + 8 + 38 + 8 + 16 + 24
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                // The list keys move the current card by rows of the grid, Return opens it; at the end the next
                // page is read as the grid scrolls there.
                activeFocusOnTab: true
                keyNavigationEnabled: false
                currentIndex: -1
                highlightMoveDuration: 0
                highlight: ListKeyRing { visible: grid.activeFocus; radius: 12 }
                // Tab into the grid lands on a card the ring shows, not on none.
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                Keys.onPressed: event => {
                    if (ListKeyMove.moveCurrent(grid, event.key, event.modifiers)) {
                        event.accepted = true
                    } else if (grid.currentItem && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
                        root.page.select(grid.currentItem.entryId)
                        event.accepted = true
                    }
                }
                delegate: MacMediaCard {
                    id: card
                    required property int index
                    objectName: "mediaCard_" + entryId
                    // The grid is the one stop: its keys move the ring from card to card.
                    focusPolicy: Qt.NoFocus
                    width: grid.cardWidth
                    readonly property string previewKey: entryId + ":" + root.page.previewRevision
                    onPreviewKeyChanged: root.page.requestPreview(entryId)
                    Component.onCompleted: root.page.requestPreview(entryId)
                    onClicked: {
                        grid.currentIndex = index
                        grid.forceActiveFocus(Qt.MouseFocusReason)
                        root.page.select(entryId)
                    }
                    onContextMenuRequested: (x, y) => {
                        cardMenu.entryId = entryId
                        cardMenu.link = link
                        cardMenu.popup(card, x, y)
                    }
                }
                footer: Item {
                    width: grid.width - 24
                    height: root.page.showsErrorBelowGrid ? errorBelow.implicitHeight + 64
                          : root.page.showsSentinel ? 56 : 0
                    ErrorBlock {
                        id: errorBelow
                        anchors.centerIn: parent
                        visible: root.page.showsErrorBelowGrid
                    }
                    SmallSpinner {
                        id: sentinel
                        objectName: "mediaPagingSentinel"
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        visible: root.page.showsSentinel
                        color: Palette.secondaryText
                    }
                }
                onContentYChanged: checkSentinel()
                onHeightChanged: checkSentinel()
                onCountChanged: checkSentinel()
                onVisibleChanged: checkSentinel()
                property int askedRevision: -1
                // The sentinel asks for the next page once per completed page while it is on screen, never
                // while a page loads (that ask would be ignored and use up the page's turn).
                function checkSentinel() {
                    Qt.callLater(grid.askForNextPageIfShown)
                }
                function askForNextPageIfShown() {
                    if (!root.page.showsSentinel || root.page.isLoading || !visible)
                        return
                    // From the model, not the footer item: its place is stale until the grid has laid out.
                    const perRow = Math.max(1, Math.floor(width / cellWidth))
                    const sentinelTop = Math.ceil(count / perRow) * cellHeight - (contentY - originY)
                    if (sentinelTop > height || askedRevision === root.page.pagingRevision)
                        return
                    askedRevision = root.page.pagingRevision
                    root.page.loadMore()
                }
                Connections {
                    target: root.page
                    function onStateChanged() { grid.checkSentinel() }
                }
            }

            SmallSpinner {
                objectName: "mediaLoading"
                visible: root.page.contentState === "loading"
                width: 22
                height: 22
                color: Palette.secondaryText
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 104
                Label {
                    anchors.top: parent.bottom
                    anchors.topMargin: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Loading media…")
                    color: Palette.secondaryText
                }
            }

            ErrorBlock {
                objectName: "mediaErrorBlock"
                visible: root.page.contentState === "error"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 56
            }

            ColumnLayout {
                objectName: "mediaEmptyState"
                visible: root.page.contentState === "empty"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 24
                anchors.topMargin: 104
                spacing: 12
                Symbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: "photo.stack"
                    size: 42
                    color: Palette.secondaryText
                }
                Label {
                    objectName: "mediaEmptyTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.page.emptyTitle
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: Palette.text
                }
                Label {
                    objectName: "mediaEmptyText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.page.emptyText
                    color: Palette.secondaryText
                }
                Button {
                    objectName: "mediaClearFilters"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.page.isFiltered
                    text: qsTr("Clear filters")
                    onClicked: root.page.clearFilters()
                }
            }
        }
    }

    component ErrorBlock: ColumnLayout {
        spacing: 12
        Label {
            objectName: "mediaErrorText"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: root.width - 64
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.page.errorMessage
            color: Palette.secondaryText
        }
        Button {
            objectName: "mediaTryAgain"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Try again")
            onClicked: root.page.tryAgain()
        }
    }

    NoteSharePicker { id: sharePicker }
    Menu {
        id: cardMenu
        objectName: "mediaCardMenu"
        property string entryId
        property string link
        MenuItem {
            objectName: "mediaMenuView"
            text: qsTr("View media")
            onTriggered: root.page.select(cardMenu.entryId)
        }
        MenuItem {
            objectName: "mediaMenuOpenNote"
            text: qsTr("Open note && organize")
            onTriggered: root.page.openNoteNow(cardMenu.entryId)
        }
        MenuItem {
            objectName: "mediaMenuOpenOriginal"
            visible: cardMenu.link !== ""
            height: visible ? implicitHeight : 0
            text: qsTr("Open original")
            onTriggered: SafeLinkOpener.openText(cardMenu.link)
        }
        MenuItem {
            objectName: "mediaMenuShare"
            visible: cardMenu.link !== ""
            height: visible ? implicitHeight : 0
            text: qsTr("Share…")
            onTriggered: {
                sharePicker.text = cardMenu.link
                shareChoices.popup()
            }
        }
    }
    Menu {
        id: shareChoices
        objectName: "mediaShareChoices"
        MenuItem { text: qsTr("Copy"); onTriggered: sharePicker.copy() }
        MenuItem { text: qsTr("Email…"); onTriggered: sharePicker.email() }
    }

    Popup {
        id: detailSheet
        objectName: "mediaDetailSheet"
        parent: Overlay.overlay
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        width: Math.min(800, Math.max(320, (parent ? parent.width : 800) - 32))
        height: Math.min(760, Math.max(320, (parent ? parent.height : 760) - 32))
        onClosed: root.page.sheetClosed()
        contentItem: MacMediaDetailView {
            sheet: root.page.detail
            onDone: detailSheet.close()
        }
    }
}
