import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Probing
import TuvoCortivane.Shell
import TuvoCortivane.Assistant
import TuvoCortivane.Actions
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The note page: the top bar, the player bar, the scrolling column (header, tabs or plain sections) with
// the pill and the composer over its foot, the Ask panel at the side, the toast, the page's sheets and
// Space and the arrows for the player. Its state is `viewState`; the page appears and goes with the view.
Item {
    id: root
    objectName: "chatDetailView"
    property ChatDetailViewState viewState: null
    readonly property var page: viewState ? viewState.page : null
    readonly property bool reduceMotion: ReduceMotion.reduceMotion
    readonly property bool demoRunning: viewState !== null && viewState.demoRunning
    // What scrolls the page: a long list of its body while one shows (`NotePageList`), else the page's own view.
    readonly property Flickable pageScroller: pageBody.item && pageBody.item.scroller ? pageBody.item.scroller : flick

    // Reports its parent's frame to a running note-page demonstration; nothing otherwise.
    component EntryPageFrame: Loader {
        id: frame
        property string key
        property bool running: false
        anchors.fill: parent
        active: running
        sourceComponent: Component { FrameReporter { key: frame.key } }
    }

    Component.onCompleted: if (viewState) viewState.appear()
    Component.onDestruction: if (viewState) viewState.disappear()
    onViewStateChanged: if (viewState) viewState.appear()

    MacNoteKeysModifier {
        target: root
        spaceHandler: function() { return root.viewState ? root.viewState.handleSpaceKey() : false }
        arrowHandler: function(step) { return root.viewState ? root.viewState.handleArrowKey(step) : false }
    }

    RichTextEditorController { id: richText }

    Connections {
        target: root.viewState
        function onScrollToBottomRequested() {
            if (root.pageScroller !== flick)
                root.pageScroller.positionViewAtEnd()
            else
                flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        }
        // Centres the task's row when the tasks tab shows it; nothing when no row has that id.
        function onScrollToTaskRequested(taskId) {
            const row = findRow(column, taskId.toLowerCase())
            if (row)
                flick.contentY = Math.max(0, Math.min(row.mapToItem(column, 0, 0).y + 20 - flick.height / 2,
                                                      flick.contentHeight - flick.height))
        }
        function findRow(item, id) {
            if (item.objectName.startsWith("taskRow") && item.modelData && String(item.modelData.id).toLowerCase() === id)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findRow(item.children[i], id)
                if (found)
                    return found
            }
            return null
        }
    }

    RowLayout {
        id: pageColumns
        anchors.fill: parent
        // A docked Ask panel takes its width from the note's side; an overlaid one leaves the note whole.
        anchors.rightMargin: askPanel.visible && askPanel.docked ? askPanel.width : 0
        spacing: 0
        visible: root.page !== null

        Item {
            id: mainColumn
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                // Top bar: play, share and more at the trailing edge.
                RowLayout {
                    objectName: "topBar"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    AbstractButton {
                        objectName: "playRecordingButton"
                        visible: root.viewState && root.viewState.showsPlayButton
                        hoverEnabled: true
                        implicitWidth: playIcon.implicitWidth
                        implicitHeight: playIcon.implicitHeight
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                        ToolTip.visible: hovered
                        ToolTip.delay: AppToolTip.delay
                        ToolTip.text: qsTr("Play the recording (Space)")
                        Accessible.name: qsTr("Play the recording")
                        onClicked: root.viewState.playRecording()
                        contentItem: MacChromeIcon { id: playIcon; systemImage: "play.fill" }
                    }
                    MacNoteShareMenu {
                        objectName: "shareMenu"
                        page: root.page
                        tabNoun: root.viewState ? root.viewState.tabNoun : ""
                        tabText: function() { return root.viewState.selectedTabText() }
                        copyTab: root.viewState && root.viewState.hasCopyAction
                                 ? function() { return root.viewState.copyVisibleTab() } : null
                        onToast: message => root.viewState.showToast(message)
                    }
                    EntryMoreMenu {
                        id: moreMenu
                        objectName: "moreMenu"
                        page: root.page
                    }
                    Connections {
                        target: moreMenu.menuState
                        function onLinkNoteRequested() { root.viewState.openEntryLinkPicker() }
                        function onCompleted(action) { root.viewState.finishMoreMenuAction(action) }
                    }
                }

                MacPlayerBar {
                    id: playerBar
                    objectName: "playerBar"
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    Layout.bottomMargin: visible ? 8 : 0
                    player: root.page ? root.page.player : null
                    visible: root.page !== null && root.page.player.isPresented
                    opacity: visible ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: root.reduceMotion ? 0 : 350 } }
                }

                Flickable {
                    id: flick
                    objectName: "pageScroll"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    contentWidth: width
                    contentHeight: column.implicitHeight + 20 + 120
                    boundsBehavior: Flickable.StopAtBounds
                    // A long list of the body owns the scrolling; the page follows it.
                    interactive: root.pageScroller === flick
                    Binding on contentY {
                        when: root.pageScroller !== flick
                        value: root.pageScroller !== flick ? Math.max(0, root.pageScroller.pagePosition) : 0
                        // The page keeps its place when the list goes, as it does when any tab goes.
                        restoreMode: Binding.RestoreNone
                    }
                    // A long list in the page scrolls it and shows its own bar instead (`NotePageList`).
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; visible: flick.interactive }

                    // Scrolling down hides the actions pill.
                    MacPillScrollTracker {
                        flickable: root.pageScroller
                        onHiddenChanged: if (root.viewState) root.viewState.isScrollingDown = hidden
                    }
                    // A click on the page's free space leaves any field, so Space and the arrows reach the player.
                    TapHandler { onTapped: root.forceActiveFocus() }

                    ColumnLayout {
                        id: column
                        objectName: "pageColumn"
                        x: 40
                        y: 20
                        width: Math.min(800, flick.width) - 80
                        spacing: 0

                        // Header.
                        MacNoteDateRow {
                            objectName: "dateRow"
                            Layout.fillWidth: true
                            Layout.bottomMargin: 10
                            text: dateState.metaText
                            symbol: root.viewState ? root.viewState.originSymbol : ""
                            accessory: root.viewState && root.viewState.showsProjectMenu ? projectMenu : null
                            MacNoteDateRowState { id: dateState; page: root.page; meeting: root.viewState ? root.viewState.meeting : null }
                        }
                        Component {
                            id: projectMenu
                            MacNoteProjectMenu {
                                objectName: "projectMenu"
                                page: root.page
                                canModify: root.page ? root.page.canEdit : false
                                onChangeProject: root.viewState.openProjectPicker()
                            }
                        }
                        Loader {
                            objectName: "titleLoader"
                            Layout.fillWidth: true
                            Layout.bottomMargin: 10
                            sourceComponent: root.viewState && root.viewState.titleEditable ? titleEditor : titleText
                        }
                        Component {
                            id: titleEditor
                            MacTitleEditor {
                                objectName: "titleEditor"
                                width: parent ? parent.width : 0
                                placeholder: root.viewState.titlePlaceholder
                                boundText: root.page.titleDraft
                                onEdited: text => root.page.titleDraft = text
                                onCommit: root.viewState.saveTitle()
                                ToolTip.visible: hoverArea.hovered
                                ToolTip.delay: AppToolTip.delay
                                ToolTip.text: qsTr("Click to rename")
                                HoverHandler { id: hoverArea }
                                EntryPageFrame { key: "title"; running: root.demoRunning }
                            }
                        }
                        Component {
                            id: titleText
                            Label {
                                objectName: "titleText"
                                width: parent ? parent.width : 0
                                text: root.viewState.displayTitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: "Noto Serif"
                                font.pixelSize: 28
                                font.weight: Font.DemiBold
                                color: Palette.text
                            }
                        }
                        MacNoteContextLine {
                            Layout.fillWidth: true
                            page: root.page
                            meeting: root.viewState ? root.viewState.meeting : null
                        }
                        MacNoteFailureBlock {
                            objectName: "failureBlock"
                            Layout.fillWidth: true
                            Layout.topMargin: visible ? 22 : 0
                            visible: root.viewState !== null && root.viewState.hasFailure
                            page: root.page
                        }
                        MacNoteErrorLine {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            page: root.page
                            meeting: root.viewState ? root.viewState.meeting : null
                        }

                        // Tabs, the failure's attachments, or a typed note's plain sections.
                        Loader {
                            id: pageBody
                            objectName: "pageBody"
                            Layout.fillWidth: true
                            // Under the header, whose controls take their own clicks over a long list of the body.
                            z: -1
                            sourceComponent: !root.viewState ? null
                                             : !root.viewState.hasTabs ? plainSections
                                             : root.viewState.isFailedWithoutContent ? captureAndAttachments : tabbed
                        }

                        Item {
                            objectName: "pageBottom"
                            Layout.fillWidth: true
                            implicitHeight: 1
                            EntryPageFrame { key: "page-bottom"; running: root.demoRunning }
                        }
                        MacActionsPillClearance {
                            Layout.fillWidth: true
                            model: root.viewState ? root.viewState.tuvoActions : null
                            isOwner: root.page ? root.page.isOwner : false
                        }
                    }
                }
            }

            // Bottom bar: the actions pill, then the composer, over the foot of the scroll area.
            ColumnLayout {
                objectName: "bottomBar"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.leftMargin: 40
                anchors.bottomMargin: 18
                width: Math.min(800, mainColumn.width) - 80
                spacing: 0

                MacActionsPillSlot {
                    objectName: "pillSlot"
                    Layout.fillWidth: true
                    model: root.viewState ? root.viewState.tuvoActions : null
                    isOwner: root.page ? root.page.isOwner : false
                    isHidden: root.viewState ? (root.viewState.isComposerBusy || root.viewState.isScrollingDown) : false
                    demoRunning: root.demoRunning
                    popoverContent: Component {
                        MacActionsPopover {
                            model: root.viewState.tuvoActions
                            demoRunning: root.demoRunning
                            onOpenTask: taskId => root.viewState.openTaskFromPopover(taskId)
                            onOpenHandoff: root.viewState.openHandoffFromPopover()
                            onClose: root.viewState.closeActionsPopover()
                        }
                    }
                }
                Loader {
                    objectName: "composerSlot"
                    Layout.fillWidth: true
                    active: root.viewState !== null && root.viewState.showsComposer
                    sourceComponent: MacNoteComposer {
                        objectName: "composer"
                        composer: root.page.composer
                        page: root.page
                        Component.onCompleted: root.viewState.wireComposer()
                        EntryPageFrame { key: "composer"; running: root.demoRunning; z: -1 }
                    }
                }
            }
        }

    }

    // The Ask panel beside the note while the note keeps its readable column (400 px) next to it, narrowed
    // to 280 px at the least; on a narrower page it lies over the note's side, the note unchanged below.
    MacAskPanel {
        id: askPanel
        objectName: "askPanel"
        readonly property int noteColumnMinimum: 400
        readonly property bool docked: root.width - 280 >= noteColumnMinimum
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: docked ? Math.min(340, root.width - noteColumnMinimum) : Math.min(340, root.width)
        z: 5
        visible: root.page !== null && root.page.isAskOpen
        page: root.page

        Rectangle {
            objectName: "askPanelShade"
            visible: !askPanel.docked
            anchors.right: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 12
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, 0.12) }
            }
        }
    }

    // The toast: 52 px from the top, centred over the whole page, in a glass capsule.
    Item {
        objectName: "toast"
        readonly property string message: root.viewState ? root.viewState.toast : ""
        property string shownText
        onMessageChanged: if (message !== "") shownText = message
        anchors.horizontalCenter: parent.horizontalCenter
        y: 52
        z: 10
        width: toastLabel.implicitWidth + 28
        height: toastLabel.implicitHeight + 16
        opacity: message !== "" ? 1 : 0
        visible: message !== "" || opacity > 0
        Behavior on opacity { NumberAnimation { duration: root.reduceMotion ? 0 : 200; easing.type: Easing.InOutQuad } }
        GlassCapsule { anchors.fill: parent }
        Label {
            id: toastLabel
            objectName: "toastText"
            anchors.centerIn: parent
            text: parent.shownText
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }

    // ---- The column's bodies ----

    Component {
        id: tabbed
        ColumnLayout {
            readonly property Flickable scroller: tabContent.item && tabContent.item.scroller ? tabContent.item.scroller : null
            spacing: 0
            MacNoteTabStrip {
                objectName: "tabStrip"
                Layout.fillWidth: true
                Layout.topMargin: 26
                Layout.bottomMargin: 22
                page: root.page
                meeting: root.viewState.meeting
                plus: Component {
                    MacNotePlusMenu { objectName: "plusMenu"; page: root.page }
                }
            }
            Loader {
                id: tabContent
                objectName: "tabContent"
                Layout.fillWidth: true
                z: -1
                readonly property string key: root.viewState.selectedTabKey
                sourceComponent: key === "summary" ? summaryTab
                                 : key === "tasks" ? (root.viewState.isMeeting ? meetingActionsTab : tasksTab)
                                 : key === "source" ? sourceTab : artifactTab
                opacity: 1
                onLoaded: if (!root.reduceMotion) fadeIn.restart()
                NumberAnimation on opacity { id: fadeIn; from: 0; to: 1; duration: 200; running: false }
            }
        }
    }
    Component {
        id: summaryTab
        MacNoteSummaryTab { objectName: "summaryTab"; page: root.page; meeting: root.viewState.meeting; viewport: flick; stallText: root.viewState.stallText }
    }
    Component {
        id: meetingActionsTab
        MacMeetingActionsTab { objectName: "meetingActionsTab"; meeting: root.viewState.meeting; canReview: root.page.isOwner }
    }
    Component {
        id: tasksTab
        MacNoteTasksTab {
            objectName: "tasksTab"
            entryId: root.viewState.entryId
            isProcessing: root.viewState.isProcessing
            stallText: root.viewState.stallText
            flashingTaskId: root.viewState.flashingTaskId
            onOpen: taskId => root.viewState.openTaskDetail(taskId)
        }
    }
    Component {
        id: sourceTab
        MacNoteTranscriptTab {
            objectName: "transcriptTab"
            page: root.page
            meeting: root.viewState.meeting
            player: root.page.player
            viewport: flick
            stallText: root.viewState.stallText
        }
    }
    Component {
        id: artifactTab
        MacArtifactTab { objectName: "artifactTab"; page: root.page; kind: root.viewState.selectedTabKey }
    }

    Component {
        id: captureAndAttachments
        ColumnLayout {
            objectName: "captureAndAttachments"
            spacing: 24
            Item { implicitHeight: 0 }
            EntryImageAttachmentsSection { Layout.fillWidth: true; page: root.page }
            Loader {
                Layout.fillWidth: true
                active: root.page.isOwner
                visible: active
                sourceComponent: EntryCaptureNoteSection { objectName: "captureNoteSection"; page: root.page }
            }
            EntryDocumentAttachmentsSection { Layout.fillWidth: true; page: root.page }
            EntryLinkAttachmentsSection { Layout.fillWidth: true; page: root.page }
            MacNoteFooter { Layout.fillWidth: true; page: root.page }
        }
    }

    Component {
        id: plainSections
        ColumnLayout {
            objectName: "plainSections"
            readonly property Flickable scroller: bodyText.item && bodyText.item.scroller ? bodyText.item.scroller : null
            spacing: 24
            Item { implicitHeight: 0 }
            Loader {
                id: bodyText
                Layout.fillWidth: true
                z: -1
                sourceComponent: root.page.canEditBody ? bodyEditor : pageText
            }
            ManualVoiceTranscriptsSection {
                objectName: "followUps"
                Layout.fillWidth: true
                visible: root.viewState.followUpTexts.length > 0
                transcripts: root.viewState.followUpTexts
            }
            EntryImageAttachmentsSection { Layout.fillWidth: true; page: root.page }
            Loader {
                Layout.fillWidth: true
                active: root.page.isOwner
                visible: active
                sourceComponent: EntryCaptureNoteSection { objectName: "captureNoteSection"; page: root.page }
            }
            EntryDocumentAttachmentsSection { Layout.fillWidth: true; page: root.page }
            EntryLinkAttachmentsSection { Layout.fillWidth: true; page: root.page }
            MacNoteFooter { Layout.fillWidth: true; page: root.page }
        }
    }
    Component {
        id: pageText
        MacNotePageText { objectName: "pageText"; text: root.viewState.rawContent; reflow: false; viewport: flick }
    }
    Component {
        id: bodyEditor
        ColumnLayout {
            spacing: 6
            RowLayout {
                objectName: "bodyToolbar"
                Layout.fillWidth: true
                spacing: 6
                SmallSpinner { visible: root.page.isSavingManualEntry; implicitWidth: 14; implicitHeight: 14 }
                Label {
                    objectName: "savingLabel"
                    visible: root.page.isSavingManualEntry
                    text: qsTr("Saving…")
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
                Item { Layout.fillWidth: true }
                RichTextBoldButton { controller: richText }
            }
            RichEntryTextEditor {
                objectName: "bodyEditor"
                Layout.fillWidth: true
                // Reaches 15 px past the column on both sides.
                Layout.leftMargin: -15
                Layout.rightMargin: -15
                controller: richText
                boundText: root.page.bodyMarkdown
                onEdited: text => root.page.bodyMarkdown = text
                Label {
                    objectName: "bodyPlaceholder"
                    visible: root.page.bodyMarkdown.length === 0
                    x: 15
                    y: 10
                    text: qsTr("Write something…")
                    font.pixelSize: 15
                    color: Palette.tertiaryText
                    enabled: false
                }
            }
            ManualTasksSection { Layout.fillWidth: true; page: root.page }
        }
    }

    // ---- Sheets ----

    Loader {
        active: root.viewState !== null && root.viewState.detailTaskId !== ""
        sourceComponent: TaskDetailSheet {
            taskId: root.viewState.detailTaskId
            onClosed: root.viewState.detailTaskId = ""
            Component.onCompleted: open()
        }
    }
    Loader {
        active: root.viewState !== null && root.viewState.actionSheet === "editSummary"
        sourceComponent: EditSummarySheet { page: root.page; shown: true; onClosed: root.viewState.closeActionSheet() }
    }
    Loader {
        active: root.viewState !== null && root.viewState.actionSheet === "translateOther"
        sourceComponent: MacTranslateOtherSheet { page: root.page; shown: true; onClosed: root.viewState.closeActionSheet() }
    }
    Loader {
        active: root.viewState !== null && root.viewState.actionSheet === "shareCollaborator"
        sourceComponent: ShareWithCollaboratorSheet {
            shown: true
            sheetState: ShareWithCollaboratorSheetState { entryId: root.viewState.entryId }
            onClosed: root.viewState.closeActionSheet()
        }
    }
    Loader {
        active: root.viewState !== null && root.viewState.actionSheet === "shareLink"
        sourceComponent: ShareLinkSheet {
            shown: true
            sheetState: ShareLinkSheetState { entryId: root.viewState.entryId }
            onClosed: root.viewState.closeActionSheet()
        }
    }
    Loader {
        active: root.viewState !== null && root.viewState.showProjectPicker
        sourceComponent: ProjectAssignmentPicker {
            shown: true
            sheetState: ProjectAssignmentPickerState { page: root.page }
            onClosed: root.viewState.showProjectPicker = false
        }
    }
    Loader {
        active: root.viewState !== null && root.viewState.showEntryLinkPicker
        sourceComponent: EntryLinkPicker {
            shown: true
            sheetState: EntryLinkPickerState { page: root.page; chats: root.viewState.chats }
            onClosed: root.viewState.showEntryLinkPicker = false
        }
    }

    // Before regenerating or removing an edited extra.
    TitledDialog {
        focus: true
        id: extraConfirmation
        objectName: "extraConfirmation"
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 380
        title: root.viewState ? root.viewState.extraConfirmationTitle : ""
        closePolicy: Popup.CloseOnEscape
        Overlay.modal: Rectangle { color: Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, 0.3) }
        onClosed: if (root.viewState) root.viewState.extraConfirmationShown = false
        contentItem: Label {
            objectName: "extraConfirmationMessage"
            text: root.viewState ? root.viewState.extraConfirmationMessage : ""
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                objectName: "extraConfirmationCancel"
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "extraConfirmationConfirm"
                // Remove cannot be taken back: it says so in the destructive colour.
                readonly property bool destructive: root.viewState !== null && root.viewState.extraConfirmationRemoves
                text: destructive ? qsTr("Remove") : qsTr("Regenerate")
                highlighted: !destructive
                // Highlighted, the style draws its focus frame in the fill's own colour.
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                palette.buttonText: destructive ? Palette.destructive : Palette.text
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                onClicked: root.viewState.confirmExtra()
            }
            onRejected: extraConfirmation.close()
            onAccepted: extraConfirmation.close()
        }
        // Return answers with the second button.
        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: extraConfirmation.opened
            onActivated: { root.viewState.confirmExtra(); extraConfirmation.close() }
        }
    }
    SheetPresenter { shown: root.viewState !== null && root.viewState.extraConfirmationShown; sheet: extraConfirmation }
}
