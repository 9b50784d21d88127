import TuvoCortivane.Appearance
import QtQuick
import TuvoCortivane.Meetings
import TuvoCortivane.Recorder

// The companion window's content: the pill while the window is collapsed, else the full panel. Every choice
// goes to the window's controller through the signals; the view keeps nothing of its own.
AppSurface {
    id: root

    required property CompanionPanelChrome chrome
    required property MeetingCompanionSession session
    required property MeetingCompanionPillState pillState
    // Made afresh for each expansion and dropped on collapse.
    property MeetingCompanionPanelState panelState

    signal editorFocusChanged(bool focused)
    signal collapseRequested()
    signal expandRequested()
    signal dragEnded()
    signal closeRequested()

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    Loader {
        objectName: "companionContent"
        anchors.fill: parent
        sourceComponent: root.chrome.isCollapsed ? pillForm : (root.panelState ? panelForm : null)
    }

    Component {
        id: pillForm
        MeetingCompanionPill {
            pillState: root.pillState
            onExpandRequested: root.expandRequested()
            onDragEnded: root.dragEnded()
        }
    }
    Component {
        id: panelForm
        MeetingCompanionPanel {
            panelState: root.panelState
            session: root.session
            panelHeight: root.chrome.expandedHeight
            onEditorFocusChanged: focused => root.editorFocusChanged(focused)
            onCollapseRequested: root.collapseRequested()
            onDragEnded: root.dragEnded()
            onCloseRequested: root.closeRequested()
        }
    }
}
