import TuvoCortivane.Actions
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Probing
import TuvoCortivane.Shell
import TuvoCortivane.ProjectList
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The Actions page: the user's tasks in due groups, today's assistant completions, the completed group
// and the add field. Rows drag onto other rows of the due groups (upper or lower half); Alt+Up and
// Alt+Down move the focused row one place the same way. The list view builds only the rows in and near
// its view; each row reads what it shows from its own roles and its own task's state.
FocusScope {
    id: page
    objectName: "actionsView"
    property ActionsViewState pageState: ActionsViewState {}
    // The built rows by task id, for keyboard focus; the focused row keeps the focus when the list changes.
    property var rowItems: ({})
    property string focusedTaskId
    readonly property real columnWidth: Math.min(820, list.width - 64)

    function focusRow(taskId) {
        showRow(taskId)
        const item = rowItems[taskId]
        if (!item)
            return
        item.forceActiveFocus(Qt.TabFocusReason)
        ScrollIntoView.reveal(list, item)
        keyedRow.follow()
    }
    // The row the keys reached grows once its text is laid out, and rows built above it move it.
    KeyedRowFollower {
        id: keyedRow
        view: list
        onPlaceRequested: page.showRow(page.focusedTaskId)
    }
    // A row out of view is built once the view stands at it; the list knows its rows' real heights (its
    // length is an estimate), so it places the row.
    function showRow(taskId) {
        const at = pageState.rows.rowOfTask(taskId)
        if (at === list.count - 1)
            list.positionViewAtEnd()
        else if (at >= 0)
            list.positionViewAtIndex(at, ListView.Contain)
    }

    // The list is laid out before the first loads change it, so that rows they add keep the view at its top.
    Component.onCompleted: {
        list.forceLayout()
        pageState.appeared()
    }

    Shortcut {
        sequence: StandardKey.New
        context: Qt.WindowShortcut
        enabled: page.visible
        onActivated: page.pageState.focusAddField()
    }
    Shortcut {
        sequences: [StandardKey.Refresh, "Ctrl+R"]
        context: Qt.WindowShortcut
        enabled: page.visible
        onActivated: page.pageState.refresh()
    }
    Connections {
        target: page.pageState
        function onAddFieldFocusRequested() {
            list.positionViewAtBeginning()
            const field = list.headerItem.addField
            field.forceActiveFocus()
            ScrollIntoView.reveal(list, field)
        }
        function onAddFieldFocusReleased() { page.forceActiveFocus() }
        function onListChanged() {
            const id = page.focusedTaskId
            if (id.length > 0 && !(page.rowItems[id] && page.rowItems[id].activeFocus))
                Qt.callLater(page.focusRow, id)
        }
    }
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                page.pageState.becameActive()
        }
    }

    ListView {
        id: list
        objectName: "actionsRows"
        anchors.fill: parent
        // Rows scrolled up past the page's top stay inside the page, off the window's toolbar.
        clip: true
        model: page.pageState.rows
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        // Rows that leave the view are kept for rows that come into it: building one costs more than a frame has.
        reuseItems: true
        currentIndex: -1
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        header: Item {
            readonly property Item addField: addField
            width: list.width
            // The list's keys pressed on a control of its header (the filter chips, Refresh) move into its rows:
            // Home and Down to the first, End to the last.
            Keys.onPressed: event => {
                const step = ListKeyMove.stepOf(event.key, event.modifiers, 1)
                if (step === 0 || (event.modifiers & Qt.AltModifier) || (step < 0 && event.key !== Qt.Key_Home))
                    return
                const first = page.pageState.neighbourRow("", 1)
                if (first.length === 0)
                    return
                const last = event.key === Qt.Key_End ? page.pageState.neighbourRow(first, step) : ""
                page.focusRow(last.length > 0 ? last : first)
                event.accepted = true
            }
            implicitHeight: column.implicitHeight + 32
            // The list view keeps its first row where it is when the header grows (a failed refresh's banner,
            // the add field's error), so the header would grow upwards out of the page: a view at its top stays there.
            property real laidOutHeight: 0
            onHeightChanged: {
                // At its top the view stood no further below the content's start than the header grew.
                const wasAtTop = list.contentY - list.originY <= Math.max(0, height - laidOutHeight) + 0.5
                laidOutHeight = height
                if (wasAtTop)
                    Qt.callLater(list.positionViewAtBeginning)
            }
            ColumnLayout {
                id: column
                x: 32
                y: 32
                width: page.columnWidth
                spacing: 24

                // Header.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        spacing: 4
                        Label {
                            objectName: "actionsTitle"
                            text: qsTr("Actions")
                            font.family: "serif"
                            font.pixelSize: 34
                            font.weight: Font.DemiBold
                            color: Palette.text
                        }
                        Label {
                            objectName: "actionsSummary"
                            text: page.pageState.headerSummary
                            font.pixelSize: 17
                            color: Palette.secondaryText
                            maximumLineCount: 1
                        }
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    Button {
                        id: mineOnly
                        objectName: "actionsMineOnly"
                        checkable: true
                        checked: page.pageState.model.mineOnly
                        onToggled: page.pageState.model.mineOnly = checked
                        text: qsTr("Mine only")
                        font.pixelSize: 12
                        contentItem: Row {
                            spacing: 4
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "person.fill"
                                size: 13
                                color: mineOnly.checked ? Palette.onHighlight : Palette.secondaryText
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: mineOnly.text
                                font: mineOnly.font
                                color: mineOnly.checked ? Palette.onHighlight : Palette.text
                            }
                        }
                        // Checked, the palette's highlight under its on-highlight words: the style's checked
                        // shade under brand words reads below 4.5:1.
                        background: Rectangle {
                            implicitWidth: 64
                            implicitHeight: 24
                            radius: 6
                            color: mineOnly.checked ? Palette.highlight : mineOnly.down ? Palette.fill : Palette.surface
                            border.width: 1
                            border.color: mineOnly.checked ? Palette.highlight : Palette.separator
                        }
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 8; visible: mineOnly.visualFocus }
                        ToolTip.visible: hovered
                        ToolTip.delay: AppToolTip.delay
                        ToolTip.text: qsTr("Hide actions you handed to someone else")
                    }
                    ProjectFilterMenu {
                        selection: page.pageState.filterProjectId
                        onSelectionChanged: {
                            if (selection.toUpperCase() !== page.pageState.filterProjectId)
                                page.pageState.filterProjectId = selection
                        }
                    }
                    ToolButton {
                        objectName: "actionsNewTask"
                        text: qsTr("New Task")
                        onClicked: page.pageState.focusAddField()
                        ToolTip.visible: hovered
                        ToolTip.delay: AppToolTip.delay
                        ToolTip.text: qsTr("Add a task (Ctrl+N)")
                    }
                    ToolButton {
                        objectName: "actionsRefresh"
                        text: qsTr("Refresh")
                        enabled: !page.pageState.isLoading
                        onClicked: page.pageState.refresh()
                        ToolTip.visible: hovered
                        ToolTip.delay: AppToolTip.delay
                        ToolTip.text: qsTr("Reload your tasks")
                    }
                }

                // Add-task area.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: addRow.implicitHeight + 20
                        radius: 12
                        color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.03)
                        border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.07)
                        RowLayout {
                            id: addRow
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 14
                            anchors.topMargin: 10
                            anchors.bottomMargin: 10
                            spacing: 10
                            Symbol { name: "plus.circle.fill"; size: 18; color: Palette.accent }
                            TextField {
                                id: addField
                                objectName: "actionsAddField"
                                Layout.fillWidth: true
                                placeholderText: qsTr("Add a task…")
                                background: null
                                text: page.pageState.draftTask
                                onTextEdited: page.pageState.draftTask = text
                                onAccepted: page.pageState.submitDraft()
                                Keys.onEscapePressed: page.pageState.escapeDraft()
                                onActiveFocusChanged: if (activeFocus) page.focusedTaskId = ""
                            }
                            ToolButton {
                                id: dueButton
                                objectName: "actionsDue"
                                text: page.pageState.draftDueLabel
                                font.pixelSize: 12
                                onClicked: dueMenu.popup(dueButton, 0, dueButton.height)
                                ToolTip.visible: hovered && !dueMenu.visible
                                ToolTip.delay: AppToolTip.delay
                                ToolTip.text: qsTr("When it's due")
                                Menu {
                                    id: dueMenu
                                    Repeater {
                                        model: page.pageState.dueLabels
                                        AppMenuItem {
                                            checkable: true
                                            required property string modelData
                                            required property int index
                                            text: modelData
                                            checked: page.pageState.draftDue === index
                                            onTriggered: page.pageState.draftDue = index
                                        }
                                    }
                                }
                            }
                            ProminentButton {
                                objectName: "actionsAdd"
                                visible: page.pageState.canAdd
                                text: qsTr("Add")
                                highlighted: true
                                onClicked: page.pageState.submitDraft()
                            }
                        }
                    }
                    Label {
                        objectName: "actionsAddFailed"
                        visible: page.pageState.addFailed
                        Layout.leftMargin: 4
                        text: page.pageState.addFailure
                        font.pixelSize: 11
                        color: Palette.destructive
                    }
                }

                // List area.
                SmallSpinner {
                    objectName: "actionsLoading"
                    visible: page.pageState.isLoading && page.pageState.isEmpty
                    running: visible
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 36
                    implicitWidth: 28
                    implicitHeight: 28
                }
                LoadFailureBanner {
                    objectName: "actionsLoadError"
                    text: page.pageState.loadError
                    Layout.preferredWidth: page.columnWidth
                    Layout.topMargin: visible ? 12 : 0
                    onRetry: page.pageState.refresh()
                }
                TaskWriteFailureNotice {
                    objectName: "actionsWriteFailure"
                    Layout.preferredWidth: page.columnWidth
                    Layout.topMargin: visible ? 12 : 0
                }
                ColumnLayout {
                    objectName: "actionsEmpty"
                    visible: page.pageState.showsEmptyState
                    Layout.preferredWidth: page.columnWidth
                    Layout.topMargin: 16
                    spacing: 12
                    Symbol { Layout.alignment: Qt.AlignHCenter; name: "checkmark.circle"; size: 44; color: Palette.secondaryText }
                    Label {
                        objectName: "actionsEmptyTitle"
                        Layout.alignment: Qt.AlignHCenter
                        text: page.pageState.emptyTitle
                        font.pixelSize: 17
                        color: Palette.secondaryText
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: qsTr("Type one above, capture tasks from an entry, or ask Tuvo to add one.")
                        font.pixelSize: 13
                        color: Palette.tertiaryText
                    }
                }
            }
        }

        delegate: Loader {
            id: slot
            required property int index
            required property string kind
            required property string taskId
            required property string bucket
            required property string label
            required property int count
            required property bool canUndo
            required property bool dropTarget
            required property bool inCard
            required property bool firstInCard
            required property bool lastInCard
            required property bool expanded
            // Kept aside by the list view for a row that comes into view: no longer one of the page's rows.
            property bool pooled: false
            ListView.onPooled: pooled = true
            ListView.onReused: pooled = false
            // The view only stops drawing a row it keeps aside: hidden, Tab passes over it.
            visible: !pooled
            x: 32
            width: page.columnWidth
            sourceComponent: kind === "task" ? taskSlot
                           : kind === "group" ? groupHeading
                           : kind === "done" ? doneHeading
                           : kind === "undoNote" ? undoNote : completedHeading

            Component {
                id: groupHeading
                Item {
                    objectName: "actionsGroup_" + slot.bucket
                    implicitHeight: 24 + headingRow.implicitHeight + 10
                    RowLayout {
                        id: headingRow
                        y: 24
                        width: parent.width
                        spacing: 8
                        Label {
                            text: slot.label
                            font.family: "serif"
                            font.pixelSize: 17
                            font.weight: Font.DemiBold
                            color: Palette.text
                        }
                        Rectangle {
                            implicitWidth: countText.implicitWidth + 12
                            implicitHeight: countText.implicitHeight + 2
                            radius: height / 2
                            color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.12)
                            Label {
                                id: countText
                                objectName: "actionsGroupCount"
                                anchors.centerIn: parent
                                text: slot.count
                                font.pixelSize: 11
                                color: Palette.tertiaryText
                            }
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
            }
            Component {
                id: doneHeading
                Item {
                    objectName: "actionsDoneByTuvo"
                    implicitHeight: 24 + doneRow.implicitHeight + 10
                    RowLayout {
                        id: doneRow
                        y: 24
                        spacing: 6
                        Symbol { name: "sparkles"; size: 15; color: Palette.accent }
                        Label {
                            text: qsTr("Done by Tuvo today")
                            font.family: "serif"
                            font.pixelSize: 17
                            font.weight: Font.DemiBold
                            color: Palette.text
                        }
                    }
                }
            }
            Component {
                id: undoNote
                Item {
                    implicitHeight: 10 + noteText.implicitHeight
                    Label {
                        id: noteText
                        objectName: "actionsUndoNote"
                        x: 4
                        y: 10
                        width: parent.width - 4
                        text: page.pageState.tuvoUndoNote
                        wrapMode: Text.Wrap
                        font.pixelSize: 11
                        color: Palette.secondaryText
                    }
                }
            }
            Component {
                id: completedHeading
                Item {
                    implicitHeight: 24 + completedButton.implicitHeight
                    CompletedGroupHeader {
                        id: completedButton
                        x: 4
                        y: 24
                        width: parent.width - 8
                        count: slot.count
                        expanded: slot.expanded
                        onClicked: page.pageState.completedExpanded = !page.pageState.completedExpanded
                    }
                }
            }
            Component {
                id: taskSlot
                // A row of a group's card: the card's edge (its rounded ends on the first and last row), the
                // row and the divider under it; rows of the completed group stand without a card.
                Item {
                    readonly property real inset: slot.inCard ? 0 : 4
                    implicitHeight: (slot.firstInCard ? 4 : 0) + frame.implicitHeight + (slot.lastInCard ? 4 : 0)
                                    + (slot.inCard && !slot.lastInCard ? 1 : 0)
                    Item {
                        anchors.fill: parent
                        visible: slot.inCard
                        clip: true
                        Rectangle {
                            width: parent.width
                            y: slot.firstInCard ? 0 : -16
                            height: parent.height + (slot.firstInCard ? 0 : 16) + (slot.lastInCard ? 0 : 16)
                            radius: 12
                            color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.03)
                            border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.07)
                        }
                    }
                    TaskRowFrame {
                        id: frame
                        onActiveFocusChanged: if (activeFocus) keyedRow.row = slot
                        x: parent.inset
                        y: slot.firstInCard ? 4 : 0
                        width: parent.width - 2 * parent.inset
                        taskId: slot.taskId
                        listed: !slot.pooled
                        dropTarget: slot.dropTarget
                        showsUndo: slot.canUndo
                    }
                    Rectangle {
                        visible: slot.inCard && !slot.lastInCard
                        x: 38
                        y: frame.y + frame.height
                        width: parent.width - 38
                        height: 1
                        color: Palette.separator
                    }
                }
            }
        }

        footer: Item { width: list.width; height: 56 }
    }

    // One row with its focus, keys, drag source and (in due groups) drop target and edge line.
    component TaskRowFrame: FocusScope {
        id: frame
        property string taskId
        property bool dropTarget: false
        property bool showsUndo: false
        readonly property bool draggable: taskRow.rowState.canDrag
        implicitHeight: taskRow.implicitHeight
        activeFocusOnTab: true
        objectName: "actionsRow_" + taskId

        // The list view keeps a row that left the view for one coming into it, so the row follows its task id
        // and stands for it only while listed.
        property bool listed: true
        property string registeredId
        function follow() {
            if (registeredId.length > 0 && page.rowItems[registeredId] === frame)
                delete page.rowItems[registeredId]
            registeredId = listed ? taskId : ""
            if (registeredId.length > 0)
                page.rowItems[registeredId] = frame
            if (dropTarget)
                page.pageState.setRowHeight(taskId, height)
        }
        onTaskIdChanged: follow()
        onListedChanged: follow()
        Component.onCompleted: follow()
        onActiveFocusChanged: if (activeFocus) page.focusedTaskId = taskId
        Component.onDestruction: if (page.rowItems[registeredId] === frame) delete page.rowItems[registeredId]
        onHeightChanged: if (dropTarget) page.pageState.setRowHeight(taskId, height)

        Keys.onPressed: event => {
            if (event.modifiers & Qt.AltModifier && (event.key === Qt.Key_Up || event.key === Qt.Key_Down)) {
                page.pageState.moveByKey(taskId, event.key === Qt.Key_Up)
                event.accepted = true
            } else if (ListKeyMove.stepOf(event.key, event.modifiers, 1) !== 0) {
                const step = ListKeyMove.stepOf(event.key, event.modifiers, ListKeyMove.rowsPerPage(list.height, frame.height))
                page.focusRow(page.pageState.neighbourRow(taskId, step))
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                page.pageState.openDetail(taskId)
                event.accepted = true
            } else if (event.key === Qt.Key_Space) {
                page.pageState.toggle(taskId)
                event.accepted = true
            }
        }

        // In a demo run a probe finds the row's check box by its frame.
        Loader {
            anchors.fill: parent
            active: page.pageState.reportsRowFrames && frame.listed && frame.taskId.length > 0
            sourceComponent: ActionsDemoRowFrameReporter { taskId: frame.taskId }
        }

        Rectangle {
            anchors.fill: parent
            radius: 6
            color: "transparent"
            border.width: frame.activeFocus ? 2 : 0
            border.color: Palette.accent
        }

        TaskRowView {
            id: taskRow
            anchors.left: parent.left
            anchors.right: parent.right
            taskId: frame.taskId
            density: "regular"
            showsProjectChip: true
            canOpenProject: true
            showsOnActionsToggle: false
            showsUndo: frame.showsUndo
            onToggle: page.pageState.toggle(frame.taskId)
            onOpenDetail: page.pageState.openDetail(frame.taskId)
            onOpenProject: projectId => page.pageState.openProject(projectId)
            onTuvoUndo: page.pageState.undo(frame.taskId)

            Drag.active: dragHandler.active
            Drag.dragType: Drag.Automatic
            Drag.supportedActions: Qt.MoveAction
            Drag.mimeData: ({ "text/plain": frame.taskId })
            DragHandler {
                id: dragHandler
                enabled: frame.draggable
                target: null
            }
        }

        DropArea {
            objectName: "actionsDrop_" + frame.taskId
            anchors.fill: parent
            enabled: frame.dropTarget
            keys: ["text/plain"]
            onEntered: drag => page.pageState.hoverRow(frame.taskId, drag.y)
            onPositionChanged: drag => page.pageState.hoverRow(frame.taskId, drag.y)
            onExited: page.pageState.exitRow(frame.taskId)
            onDropped: drop => {
                if (!drop.hasText)
                    return
                drop.accept(Qt.MoveAction)
                page.pageState.dropOnRow(drop.text, frame.taskId, drop.y)
            }
        }

        Rectangle {
            objectName: "actionsEdge"
            visible: frame.dropTarget && page.pageState.targetedEdgeId === frame.taskId
            x: 10
            width: parent.width - 20
            height: 2
            radius: 1
            y: page.pageState.targetedEdgeAbove ? 0 : parent.height - height
            color: Palette.brand
        }
    }

    Loader {
        id: sheetLoader
        active: page.pageState.detailTaskId.length > 0
        sourceComponent: TaskDetailSheet {
            taskId: page.pageState.detailTaskId
            onClosed: {
                // The keyboard goes back to the row the sheet was opened from, by Return or by a click.
                const openedFrom = taskId
                page.pageState.closeDetail()
                Qt.callLater(page.focusRow, openedFrom)
            }
            onOpenEntry: (entryId, taskId) => page.pageState.openEntry(entryId, taskId)
            Component.onCompleted: open()
        }
    }
}
