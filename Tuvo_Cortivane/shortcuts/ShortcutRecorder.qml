import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Shortcuts
import TuvoCortivane.Shell

// The recorder of one system-wide shortcut: click, then press the new combination (Escape cancels,
// Backspace clears). The result is stored the moment it is pressed. Where nothing can listen for keys (a
// Wayland desktop without the shortcuts portal) it shows the command to bind in the desktop's settings.
RowLayout {
    id: root
    required property string name
    property ShortcutRecorderState recorder: ShortcutRecorderState {}

    objectName: "shortcutRecorder_" + name
    spacing: 2

    Binding {
        target: root.recorder
        property: "name"
        value: root.name
    }

    Label {
        objectName: "shortcutRecorderCommand"
        visible: root.recorder.commandsOnly
        Layout.maximumWidth: 300
        text: root.recorder.command
        font.family: "monospace"
        font.pixelSize: 11
        elide: Text.ElideMiddle
        HoverHandler { id: commandHover }
        ToolTip.visible: commandHover.hovered && truncated
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: root.recorder.command
    }
    Button {
        objectName: "shortcutRecorderCopyCommand"
        visible: root.recorder.commandsOnly
        text: "Copy"
        ToolTip.visible: hovered
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: root.recorder.copyCommandTip
        onClicked: root.recorder.copyCommand()
    }
    Button {
        id: face
        objectName: "shortcutRecorderFace"
        visible: !root.recorder.commandsOnly
        Layout.minimumWidth: 130
        text: root.recorder.recording ? "Press a shortcut…" : root.recorder.text
        checkable: false
        highlighted: root.recorder.recording
        // Highlighted, the style draws its focus frame in the fill's own colour.
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        focusPolicy: Qt.StrongFocus
        onClicked: {
            forceActiveFocus()
            root.recorder.startRecording()
        }
        onActiveFocusChanged: if (!activeFocus) root.recorder.cancelRecording()
        Keys.onPressed: event => {
            if (root.recorder.keyPressed(event.key, event.modifiers))
                event.accepted = true
        }
    }
    ToolButton {
        objectName: "shortcutRecorderClear"
        visible: root.recorder.hasShortcut && !root.recorder.recording && !root.recorder.commandsOnly
        text: "×"
        ToolTip.visible: hovered
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: "Clear the shortcut"
        onClicked: root.recorder.clear()
    }
}
