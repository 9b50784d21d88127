import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The dodor board: areas and projects on the left, the open board on the right through the chosen lens,
// the note and filing sheets and the regeneration alert. Its menus go into the toolbar's page slot.
Item {
    id: root
    objectName: "dodorBoardView"
    required property DodorBoardViewState page
    // Where the toolbar keeps the page's own items; none: the menus stay out of sight.
    property Item toolbarSlot: null
    // False while the window moves to another page and this one is on its way out.
    property bool shown: true

    Component.onCompleted: page.appear()
    Component.onDestruction: page.disappear()

    DodorBoardMenus {
        page: root.page
        parent: root.toolbarSlot ? root.toolbarSlot : root
        visible: root.toolbarSlot !== null && root.shown
    }

    component ErrorBlock: ColumnLayout {
        id: block
        property string message
        property int symbolSize: 28
        property int sidePadding: 24
        signal retry()
        spacing: 10
        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: "exclamationmark.triangle"
            size: block.symbolSize
            color: Palette.warning
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: block.sidePadding
            Layout.rightMargin: block.sidePadding
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: block.message
            font.pixelSize: 13
            color: Palette.secondaryText
        }
        ProminentButton {
            Layout.alignment: Qt.AlignHCenter
            text: "Try again"
            highlighted: true
            onClicked: block.retry()
        }
    }

    SplitView {
        anchors.fill: parent
        orientation: Qt.Horizontal

        // In a narrow window the sidebar gives way first, so the board or the map keeps its 460 px
        // inside the window; the two never ask together for more than the page has.
        Rectangle {
            objectName: "dodorSidebar"
            SplitView.minimumWidth: Math.min(250, Math.max(180, root.width - 460))
            SplitView.preferredWidth: Math.min(290, Math.max(180, root.width - 460))
            SplitView.maximumWidth: 380
            color: Palette.sidebar

            ColumnLayout {
                objectName: "dodorSidebarLoading"
                anchors.centerIn: parent
                visible: root.page.sidebarState === "loading"
                spacing: 8
                SmallSpinner { Layout.alignment: Qt.AlignHCenter; running: parent.visible; implicitWidth: 28; implicitHeight: 28 }
                Text { text: "Opening your dodor…"; color: Palette.secondaryText; font.pixelSize: 13 }
            }
            ErrorBlock {
                objectName: "dodorSidebarError"
                anchors.centerIn: parent
                width: parent.width
                visible: root.page.sidebarState === "error"
                message: root.page.homeError
                symbolSize: 28
                sidePadding: 24
                onRetry: root.page.retryHome()
            }
            ColumnLayout {
                objectName: "dodorSidebarEmpty"
                anchors.centerIn: parent
                width: parent.width
                visible: root.page.sidebarState === "empty"
                spacing: 10
                Symbol { Layout.alignment: Qt.AlignHCenter; name: "dodor.head.profile"; size: 40; color: Palette.secondaryText }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Nothing to map yet"
                    font.pixelSize: 17
                    color: Palette.secondaryText
                }
                Text {
                    Layout.fillWidth: true
                    Layout.leftMargin: 28
                    Layout.rightMargin: 28
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Capture notes and they'll group themselves into projects and themes here."
                    font.pixelSize: 13
                    color: Palette.tertiaryText
                }
            }
            LoadFailureBanner {
                id: sidebarRefreshFailed
                objectName: "dodorSidebarRefreshFailed"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: visible ? 10 : 0
                text: root.page.sidebarState === "list" ? root.page.homeRefreshError : ""
                onRetry: root.page.retryHome()
            }
            ScrollView {
                id: sidebarScroll
                objectName: "dodorSidebarList"
                anchors.top: sidebarRefreshFailed.visible ? sidebarRefreshFailed.bottom : parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                visible: root.page.sidebarState === "list"
                contentWidth: availableWidth
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                // The rows end where the bar begins: badges at their right edge never sit under it.
                rightPadding: ScrollBar.vertical.width

                ColumnLayout {
                    id: boardRows
                    x: 12
                    width: parent.width - 24
                    spacing: 6
                    // The list keys open the area or project they move to, and the keyboard follows it.
                    Keys.onPressed: event => {
                        const row = ListKeyMove.rowIn(boardRows, "boardSidebarRow", event.key, event.modifiers,
                                                      sidebarScroll.height)
                        if (!row)
                            return
                        event.accepted = true
                        if (!row.selected)
                            row.clicked()
                        row.forceActiveFocus(Qt.TabFocusReason)
                        ScrollIntoView.reveal(sidebarScroll.contentItem, row)
                    }
                    Item { implicitHeight: 6 }
                    // Rebuilt with each home board.
                    Repeater {
                        model: KeptRows { rows: root.page.totals !== null ? [root.page.totals] : [] }
                        delegate: MacTotalsBar {
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.bottomMargin: 6
                            barState: modelData
                        }
                    }
                    SectionLabel {
                        objectName: "areasSection"
                        Layout.fillWidth: true
                        visible: root.page.areaRows.length > 0
                        title: "Areas"
                        hint: "across projects"
                    }
                    Repeater {
                        model: KeptRows { rows: root.page.areaRows }
                        delegate: AreaRow {
                            required property var modelData
                            objectName: "areaRow_" + modelData.areaId
                            Layout.fillWidth: true
                            rowState: modelData
                            onClicked: root.page.selectArea(modelData.areaId)
                        }
                    }
                    Text {
                        objectName: "ungroupedLine"
                        visible: text.length > 0
                        Layout.leftMargin: 8
                        Layout.rightMargin: 8
                        Layout.topMargin: 2
                        text: root.page.ungroupedLine
                        font.pixelSize: 11
                        color: Palette.tertiaryText
                    }
                    SectionLabel {
                        Layout.fillWidth: true
                        title: "Projects"
                        hint: "most overdue first"
                    }
                    Repeater {
                        model: KeptRows { rows: root.page.projectRows }
                        delegate: ProjectRow {
                            required property var modelData
                            objectName: "projectRow_" + (modelData.isUnfiled ? "unfiled" : modelData.projectId)
                            Layout.fillWidth: true
                            rowState: modelData
                            onClicked: root.page.selectProject(modelData.projectId)
                        }
                    }
                    Item { implicitHeight: 6 }
                }
            }
        }

        ColumnLayout {
            objectName: "dodorDetail"
            SplitView.minimumWidth: Math.min(460, root.width - 180)
            SplitView.fillWidth: true
            spacing: 0

            RowLayout {
                objectName: "dodorLensHeader"
                visible: root.page.lens !== "galaxy"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 10
                Layout.bottomMargin: 10
                spacing: 12
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text {
                        objectName: "dodorHeaderTitle"
                        Layout.fillWidth: true
                        text: root.page.headerTitle
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        font.family: "serif"
                        color: Palette.text
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "dodorHeaderCounts"
                        visible: text.length > 0
                        text: root.page.headerCounts
                        font.pixelSize: 12
                        color: Palette.secondaryText
                    }
                }
                ProminentButton {
                    objectName: "dodorFileThese"
                    visible: root.page.showsFileThese
                    highlighted: true
                    palette.button: Palette.brand
                    ToolTip.text: "Score the unfiled pile against your projects and file them one by one"
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    contentItem: Row {
                        spacing: 5
                        Symbol { name: "tray.and.arrow.down"; size: 14; color: Palette.onFill; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: "File these…"; color: Palette.onFill; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
                    }
                    onClicked: root.page.isTriaging = true
                }
                SegmentedControl {
                    objectName: "dodorLensPicker"
                    Layout.preferredWidth: 244
                    currentIndex: ["galaxy", "tree", "focus"].indexOf(root.page.lens)
                    Repeater {
                        model: [{ lens: "galaxy", title: "Galaxy" }, { lens: "tree", title: "Tree" }, { lens: "focus", title: "Focus" }]
                        delegate: SegmentButton {
                            required property var modelData
                            objectName: "dodorLensPick_" + modelData.lens
                            width: 80
                            text: modelData.title
                            onClicked: root.page.lens = modelData.lens
                        }
                    }
                }
            }
            Rectangle {
                visible: root.page.lens !== "galaxy"
                Layout.fillWidth: true
                implicitHeight: 1
                color: Palette.separator
            }
            LoadFailureBanner {
                objectName: "dodorBoardRefreshFailed"
                Layout.fillWidth: true
                Layout.margins: visible ? 10 : 0
                text: root.page.boardRefreshError
                onRetry: root.page.retryBoard()
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                // The map lens: a fresh map (model, engine, camera) each time the lens is chosen.
                Loader {
                    objectName: "dodorMapLens"
                    anchors.fill: parent
                    active: root.page.detailState === "map"
                    sourceComponent: Item {
                        id: lensItem
                        // Over the page's own gateway and services; goes with this item.
                        readonly property DodorMapViewState mapState: root.page.makeMap(lensItem)
                        DodorBoardMapLens {
                            id: mapLens
                            page: root.page
                            map: lensItem.mapState
                        }
                        DodorMapView {
                            anchors.fill: parent
                            state: lensItem.mapState
                        }
                        Rectangle {
                            objectName: "dodorMapErrorBanner"
                            visible: mapLens.showsErrorBanner
                            // Under the map's search bar, Organize and trail, never over them.
                            y: {
                                const frames = lensItem.mapState.surfaceFrames
                                let bottom = 0
                                for (const name of ["search", "organize", "trail"])
                                    if (frames[name])
                                        bottom = Math.max(bottom, frames[name].y + frames[name].height)
                                return bottom + 10
                            }
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(bannerRow.implicitWidth + 24, parent.width - 24)
                            height: bannerRow.implicitHeight + 16
                            radius: height / 2
                            color: Palette.raisedSurface
                            border.color: Palette.separator
                            border.width: 1
                            opacity: 0.96
                            Row {
                                id: bannerRow
                                anchors.centerIn: parent
                                spacing: 8
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "exclamationmark.triangle.fill"
                                    size: 13
                                    color: Palette.warning
                                }
                                Text {
                                    objectName: "dodorMapErrorText"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, 420)
                                    text: mapLens.errorText
                                    font.pixelSize: 11
                                    color: Palette.secondaryText
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                                Button {
                                    objectName: "dodorMapErrorRetry"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Retry"
                                    font.pixelSize: 11
                                    onClicked: mapLens.retry()
                                }
                            }
                        }
                    }
                }
                SmallSpinner {
                    objectName: "dodorBoardLoading"
                    anchors.centerIn: parent
                    visible: root.page.detailState === "loading"
                    running: visible
                    implicitWidth: 28
                    implicitHeight: 28
                }
                Loader {
                    anchors.fill: parent
                    active: root.page.detailState === "lens" && root.page.lens === "tree"
                    sourceComponent: MacBoardTreeLens {
                        tint: root.page.tint
                        lensState: MacBoardTreeLensState { board: root.page.board }
                        onSelectEntry: entryId => root.page.openBoardEntry(entryId)
                    }
                }
                Loader {
                    anchors.fill: parent
                    active: root.page.detailState === "lens" && root.page.lens === "focus"
                    sourceComponent: MacBoardFocusLens {
                        tint: root.page.tint
                        lensState: MacBoardFocusLensState { board: root.page.board; vm: root.page.vm }
                    }
                }
                ErrorBlock {
                    objectName: "dodorBoardError"
                    anchors.centerIn: parent
                    width: parent.width
                    visible: root.page.detailState === "error"
                    message: root.page.boardError
                    symbolSize: 26
                    sidePadding: 40
                    onRetry: root.page.retryBoard()
                }
                Text {
                    objectName: "dodorDetailMessage"
                    anchors.centerIn: parent
                    visible: root.page.detailState === "message"
                    text: root.page.detailMessage
                    color: Palette.secondaryText
                }
            }
        }
    }

    // The note sheet: a fresh note page for each note presented.
    Dialog {
        focus: true
        id: entrySheet
        objectName: "boardEntryDialog"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.max(620, root.width * 0.7)
        height: Math.max(520, root.height * 0.8)
        padding: 0
        closePolicy: Popup.CloseOnEscape
        onClosed: root.page.closeEntrySheet()
        contentItem: Item {
            Repeater {
                model: root.page.showsEntrySheet ? [root.page.presentedEntryId] : []
                delegate: BoardEntrySheet {
                    required property string modelData
                    parent: entrySheet.contentItem
                    anchors.fill: parent
                    sheetState: BoardEntrySheetState {
                        Component.onCompleted: root.page.prepareEntrySheet(this)
                        onCloseRequested: root.page.closeEntrySheet()
                    }
                }
            }
        }
    }
    SheetPresenter { shown: root.page.showsEntrySheet; sheet: entrySheet }

    // The filing sheet: a new filing model each time it opens.
    Dialog {
        focus: true
        id: triageSheet
        objectName: "triageDialog"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 560
        height: 560
        padding: 0
        readonly property var sheetItem: triageLoader.item
        closePolicy: sheetItem && sheetItem.sheetState.isBusy ? Popup.NoAutoClose : Popup.CloseOnEscape
        onClosed: {
            if (triageLoader.item)
                triageLoader.item.sheetState.finish()
            root.page.isTriaging = false
        }
        contentItem: Loader {
            id: triageLoader
            active: root.page.isTriaging
            sourceComponent: MacUnfiledTriageSheet {
                sheetState: MacUnfiledTriageSheetState {
                    onFiled: root.page.refresh()
                }
                onDone: triageSheet.close()
            }
        }
    }
    SheetPresenter { shown: root.page.isTriaging; sheet: triageSheet }

    AlertWindow {
        objectName: "dodorAlert"
        visible: root.page.showsAlert
        symbolName: "sparkles"
        heading: "Dodor"
        message: root.page.statusMessage
        onDismissed: root.page.dismissAlert()
        onReturnPressed: root.page.dismissAlert()
        ProminentButton {
            objectName: "dodorAlertOk"
            text: "OK"
            highlighted: true
            onClicked: root.page.dismissAlert()
        }
    }
}
