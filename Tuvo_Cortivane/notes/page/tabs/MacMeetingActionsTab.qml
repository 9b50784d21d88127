import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A meeting note's tasks tab: its action items to review, those already among the user's tasks and the
// dismissed ones. Only the note's owner gets the buttons; a row under review shows a spinner instead.
ColumnLayout {
    id: root
    property MacMeetingModel meeting: null
    property bool canReview: false
    readonly property MacMeetingActionsTabState tabState: tab

    MacMeetingActionsTabState {
        id: tab
        meeting: root.meeting
        canReview: root.canReview
    }

    spacing: 22

    MacNoteStatusLine {
        objectName: "meetingLoading"
        visible: tab.status === "loading"
        Layout.fillWidth: true
        text: "Loading the action items…"
    }
    Label {
        objectName: "meetingEmpty"
        visible: tab.status === "empty"
        text: "No action items in this meeting."
        font.pixelSize: 14
        color: Palette.secondaryText
    }
    Label {
        objectName: "meetingLoadError"
        visible: tab.status === "failed"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: tab.loadError
        font.pixelSize: 14
        color: Palette.secondaryText
    }
    Label {
        objectName: "meetingReviewError"
        visible: text.length > 0
        Layout.fillWidth: true
        text: tab.reviewError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Palette.destructive
    }

    component IconButton: AbstractButton {
        id: iconButton
        property string symbol
        property color tint: Palette.secondaryText
        property string tip
        implicitWidth: 28
        implicitHeight: 24
        hoverEnabled: true
        Accessible.name: tip
        ToolTip.visible: hovered
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: tip
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        background: ChipBackground {}
        contentItem: Item {
            Symbol { anchors.centerIn: parent; name: iconButton.symbol; size: 12; color: iconButton.tint }
        }
    }

    Repeater {
        model: KeptRows { rows: tab.sections }
        delegate: ColumnLayout {
            id: section
            required property var modelData
            required property int index
            objectName: "meetingSection" + index
            Layout.fillWidth: true
            spacing: 12

            MacNoteSectionLabel { objectName: "meetingSectionTitle" + section.index; text: section.modelData.title }

            Repeater {
                model: KeptRows { rows: section.modelData.rows }
                delegate: RowLayout {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "proposal" + section.index + "_" + index
                    Layout.fillWidth: true
                    spacing: 12

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 3
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 14
                            font.strikeout: row.modelData.struck
                            color: row.modelData.struck ? Palette.secondaryText : Palette.text
                        }
                        Label {
                            visible: text.length > 0
                            Layout.fillWidth: true
                            text: row.modelData.description
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            color: Palette.secondaryText
                        }
                        Label {
                            visible: text.length > 0
                            Layout.fillWidth: true
                            text: row.modelData.assignee
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            color: Palette.secondaryText
                        }
                    }
                    Row {
                        objectName: "proposalCell" + section.index + "_" + row.index
                        visible: root.canReview
                        Layout.alignment: Qt.AlignTop
                        spacing: 12
                        SmallSpinner { visible: row.modelData.cell === "spinner"; width: 14; height: 14 }
                        IconButton {
                            objectName: "proposalApprove" + section.index + "_" + row.index
                            visible: row.modelData.cell === "pending"
                            symbol: "checkmark"
                            tint: Palette.accent
                            tip: "Add to your Actions list"
                            onClicked: tab.approve(row.modelData.id)
                        }
                        IconButton {
                            visible: row.modelData.cell === "pending"
                            symbol: "xmark"
                            tip: "Not a real action, hide it"
                            onClicked: tab.dismiss(row.modelData.id)
                        }
                        IconButton {
                            visible: row.modelData.cell === "approved"
                            symbol: "arrow.uturn.backward"
                            tip: "Undo: remove the task from your Actions list"
                            onClicked: tab.undo(row.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
