import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane

// The recorder of one system-wide shortcut: click, then press the new combination (Escape cancels,
// Backspace clears). The result is stored the moment it is pressed.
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

    Button {
        id: face
        objectName: "shortcutRecorderFace"
        Layout.minimumWidth: 130
        text: root.recorder.recording ? "Press a shortcut…" : root.recorder.text
        checkable: false
        highlighted: root.recorder.recording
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
        visible: root.recorder.hasShortcut && !root.recorder.recording
        text: "×"
        ToolTip.visible: hovered
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: "Clear the shortcut"
        onClicked: root.recorder.clear()
    }
}
