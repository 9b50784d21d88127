import TuvoCortivane.Actions
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.ProjectList
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The row of one task wherever tasks are listed. With a taskId it shows the store's task in full (due
// day, reminder, priority, project, assignee); without one only what the screen passes in. It changes
// nothing itself: every change goes through a signal to the screen.
Item {
    id: row
    property string taskId
    // "regular" or "compact".
    property string density: "compact"
    property bool showsProjectChip: false
    property bool canOpenProject: false
    property bool showsOnActionsToggle: true
    property bool showsUndo: false
    // Used while the store does not hold the task.
    property string title
    property bool isCompleted: false
    property bool isOnActions: false

    readonly property TaskRowState rowState: taskState
    readonly property bool full: taskState.exists
    readonly property bool completed: full ? taskState.isCompleted : isCompleted
    readonly property bool onActions: full ? taskState.isOnActions : isOnActions
    readonly property bool regular: density === "regular"
    readonly property bool hovering: hover.hovered

    signal toggle()
    signal openDetail()
    signal openProject(string projectId)
    signal setOnActions(bool onList)
    signal tuvoUndo()

    TaskRowState {
        id: taskState
        taskId: row.taskId
    }

    implicitHeight: content.implicitHeight + (regular ? 20 : 14)
    implicitWidth: content.implicitWidth + (regular ? 28 : 0)

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Palette.text
        opacity: row.hovering ? 0.04 : 0
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.openDetail()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: row.regular ? 14 : 0
        anchors.rightMargin: row.regular ? 14 : 0
        anchors.topMargin: row.regular ? 10 : 7
        anchors.bottomMargin: row.regular ? 10 : 7
        spacing: 10

        RowLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 10
            // A completed task reads as done by its filled check and its struck-through, quieter title; dimming
            // the whole row as well left its words under what reads.

            AbstractButton {
                objectName: "taskRowCheck"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                implicitWidth: row.regular ? 22 : 18
                implicitHeight: implicitWidth
                hoverEnabled: true
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                onClicked: row.toggle()
                contentItem: Symbol {
                    name: row.completed ? "checkmark.circle.fill" : "circle"
                    size: row.regular ? 20 : 16
                    // The open circle is what the user clicks: full strength, so its thin ring reaches 3:1.
                    color: row.completed ? Palette.accent : Palette.secondaryText
                }
                Accessible.name: row.completed ? qsTr("Mark as not done") : qsTr("Mark as done")
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: Accessible.name
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3

                Label {
                    objectName: "taskRowTitle"
                    Layout.fillWidth: true
                    text: row.full ? taskState.title : row.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: row.regular ? 2 : 1
                    elide: Text.ElideRight
                    font.pixelSize: row.regular ? 14 : 13
                    font.strikeout: row.completed
                    color: row.completed ? Palette.secondaryText : Palette.text
                }
                Label {
                    objectName: "taskRowDescription"
                    Layout.fillWidth: true
                    visible: row.regular && row.full && taskState.description.length > 0
                    text: taskState.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: Palette.secondaryText
                }
                Label {
                    objectName: "taskRowUnsaved"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: taskState.unsavedNotice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    color: Palette.warning
                }
                // Laid out by hand: a RowLayout shrinks only its fill-width pieces, so the others ran past a
                // narrow row. Each piece keeps its natural width while the line has room; a narrow row cuts the
                // note first, then the due day, and the reminder last.
                Item {
                    id: meta
                    objectName: "taskRowMeta"
                    visible: row.full
                    Layout.fillWidth: true
                    implicitWidth: naturalWidth
                    implicitHeight: metaRow.implicitHeight
                    clip: true

                    readonly property real gap: metaRow.spacing
                    // A bell or calendar and its spacing: what a cut label keeps.
                    readonly property real iconWidth: 14
                    readonly property bool showsPriority: taskState.priorityLabel.length > 0
                    readonly property bool showsSource: !row.showsProjectChip && taskState.entryTitle.length > 0
                    readonly property bool showsProject: projectLoader.wanted
                    readonly property real dueNatural: iconWidth + dueText.implicitWidth
                    readonly property real reminderNatural: taskState.hasReminder ? iconWidth + reminderText.implicitWidth : 0
                    readonly property real noteNatural: showsProject ? Math.min(220, projectLoader.item.implicitWidth)
                                                      : showsSource ? Math.min(220, sourceText.implicitWidth) : 0
                    readonly property real fixedWidth: (showsPriority ? priority.implicitWidth + gap : 0)
                                                       + assignee.implicitWidth + gap
                    readonly property real naturalWidth: dueNatural + (reminderNatural > 0 ? reminderNatural + gap : 0)
                                                         + (noteNatural > 0 ? noteNatural + gap : 0) + fixedWidth
                    // What the note, the due day and the reminder get of this width: the note gives way first (and
                    // goes, with its gap, once fewer than 40 px would stay), then the due day, then the reminder, each
                    // down to its symbol.
                    readonly property var cut: {
                        let over = naturalWidth - width
                        let note = noteNatural
                        if (over > 0 && note > 0) {
                            note = noteNatural - over >= 40 ? noteNatural - over : 0
                            over -= note > 0 ? noteNatural - note : noteNatural + gap
                        }
                        const due = Math.max(iconWidth, dueNatural - Math.max(0, over))
                        over -= dueNatural - due
                        const reminder = Math.max(iconWidth, reminderNatural - Math.max(0, over))
                        return { "note": note, "due": due, "reminder": reminder }
                    }

                    Row {
                        id: metaRow
                        spacing: 8

                        Row {
                            objectName: "taskRowDue"
                            spacing: 3
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "calendar"
                                size: 11
                                color: dueText.color
                            }
                            Label {
                                id: dueText
                                objectName: "taskRowDueText"
                                width: Math.min(implicitWidth, meta.cut.due - meta.iconWidth)
                                text: taskState.dueLabel
                                elide: Text.ElideRight
                                font.pixelSize: 11
                                color: taskState.dueIsPast ? Palette.destructive : Palette.secondaryText
                            }
                        }
                        Row {
                            objectName: "taskRowReminder"
                            visible: taskState.hasReminder
                            spacing: 3
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: taskState.reminderMissed ? "bell.slash" : "bell"
                                size: 11
                                color: reminderText.color
                            }
                            Label {
                                id: reminderText
                                objectName: "taskRowReminderText"
                                width: Math.min(implicitWidth, meta.cut.reminder - meta.iconWidth)
                                text: taskState.reminderText
                                elide: Text.ElideRight
                                font.pixelSize: 11
                                font.weight: taskState.reminderMissed ? Font.DemiBold : Font.Normal
                                color: taskState.reminderMissed ? Palette.warning : Palette.secondaryText
                            }
                            HoverHandler { id: reminderHover }
                            ToolTip.visible: reminderHover.hovered
                            ToolTip.delay: AppToolTip.delay
                            ToolTip.text: taskState.reminderMissed ? qsTr("Tuvo couldn't remind you in time")
                                                                   : qsTr("Tuvo reminds you then")
                            Accessible.name: "Reminder: " + taskState.reminderText.replace(/ · /g, ", ")
                        }
                        Rectangle {
                            id: priority
                            objectName: "taskRowPriority"
                            visible: meta.showsPriority
                            readonly property color tint: taskState.priorityLabel === "High" ? Palette.destructive
                                : taskState.priorityLabel === "Low" ? Palette.info : Palette.secondaryText
                            implicitWidth: priorityText.implicitWidth + 10
                            implicitHeight: priorityText.implicitHeight + 2
                            radius: height / 2
                            color: Qt.rgba(tint.r, tint.g, tint.b, 0.18)
                            Label {
                                id: priorityText
                                objectName: "taskRowPriorityText"
                                anchors.centerIn: parent
                                text: taskState.priorityLabel
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: Palette.readableOn(priority.tint, priority.color)
                            }
                        }
                        Loader {
                            id: projectLoader
                            // The chip's own rule: its `visible` reads false while this loader is hidden.
                            readonly property bool wanted: active && item !== null
                                                           && (item.chipState.showsChip || item.chipState.showsFallback)
                            active: row.showsProjectChip
                            visible: wanted && meta.cut.note > 0
                            width: meta.cut.note
                            sourceComponent: ProjectChip {
                                projectId: taskState.projectId
                                fallbackEntryTitle: taskState.entryTitle
                                canOpen: row.canOpenProject
                                onOpenProject: projectId => row.openProject(projectId)
                            }
                        }
                        Label {
                            id: sourceText
                            objectName: "taskRowSource"
                            visible: meta.showsSource && meta.cut.note > 0
                            width: meta.cut.note
                            text: qsTr("from · ") + taskState.entryTitle
                            elide: Text.ElideRight
                            font.pixelSize: 11
                            color: Palette.tertiaryText
                        }
                        TaskAssigneeChip {
                            id: assignee
                            taskId: row.taskId
                        }
                    }
                }
            }
        }

        AbstractButton {
            objectName: "taskRowUndo"
            visible: row.showsUndo
            Layout.alignment: Qt.AlignTop
            hoverEnabled: true
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            onClicked: row.tuvoUndo()
            padding: 0
            contentItem: Rectangle {
                implicitWidth: undoRow.implicitWidth + 16
                implicitHeight: undoRow.implicitHeight + 6
                radius: height / 2
                color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.12)
                Row {
                    id: undoRow
                    anchors.centerIn: parent
                    spacing: 4
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "sparkles"
                        size: 11
                        color: Palette.accent
                    }
                    Label {
                        text: qsTr("Done by Tuvo · Undo")
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Palette.accent
                    }
                }
            }
            Accessible.name: qsTr("Done by Tuvo. Undo")
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: qsTr("Tuvo ticked this off from your voice note. Click to open it again.")
        }

        AbstractButton {
            id: actionsToggle
            objectName: "taskRowActions"
            visible: row.showsOnActionsToggle && !row.completed
            Layout.alignment: Qt.AlignTop
            hoverEnabled: true
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            onClicked: row.setOnActions(!row.onActions)
            readonly property bool roomy: row.width > 420
            opacity: row.hovering ? 1 : (row.onActions ? 0.7 : 0.85)
            Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
            padding: 0
            contentItem: Rectangle {
                implicitWidth: toggleRow.implicitWidth + 14
                implicitHeight: toggleRow.implicitHeight + 6
                radius: height / 2
                color: row.hovering ? Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.06) : "transparent"
                Row {
                    id: toggleRow
                    anchors.centerIn: parent
                    spacing: 4
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.onActions ? "checkmark.circle.fill" : "plus.circle"
                        size: 13
                        color: toggleLabel.color
                    }
                    Label {
                        id: toggleLabel
                        visible: actionsToggle.roomy
                        text: row.onActions ? qsTr("On Actions") : qsTr("Add to Actions")
                        font.pixelSize: 12
                        color: row.onActions ? Palette.secondaryText : Palette.accent
                    }
                }
            }
            Accessible.name: row.onActions ? qsTr("On Actions") : qsTr("Add to Actions")
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: row.onActions ? qsTr("On your Actions list — click to remove") : qsTr("Add to your Actions list")
        }
    }
}
