import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The "Tell us something" rows: kind, headline, details and the send row with its one status line.
ColumnLayout {
    id: form
    required property FeedbackFormState formState
    // Ctrl+Return sends only while the form is on screen.
    property bool shortcutsEnabled: visible

    objectName: "feedbackForm"
    spacing: 10
    Layout.fillWidth: true

    RowLayout {
        spacing: 12
        Label { text: "Type"; color: Palette.text }
        Row {
            objectName: "feedbackKind"
            spacing: 0
            Repeater {
                model: form.formState.kinds
                delegate: Button {
                    required property var modelData
                    objectName: "feedbackKind_" + modelData.value
                    text: modelData.label
                    checkable: true
                    checked: form.formState.kind === modelData.value
                    highlighted: checked
                    // Highlighted, the style draws its focus frame in the fill's own colour.
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                    onClicked: form.formState.kind = modelData.value
                }
            }
        }
    }

    RowLayout {
        spacing: 12
        Layout.fillWidth: true
        Label { text: "Headline"; color: Palette.text }
        TextField {
            id: headline
            objectName: "feedbackHeadline"
            Layout.fillWidth: true
            placeholderText: form.formState.titlePrompt
            text: form.formState.title
            onTextEdited: form.formState.editTitle(text)
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(96, detailsEditor.implicitHeight)

        Rectangle {
            anchors.fill: parent
            radius: 6
            color: "transparent"
            border.color: detailsEditor.activeFocus ? Palette.accent : Palette.separator
        }
        Label {
            objectName: "feedbackDetailsPlaceholder"
            visible: form.formState.details === ""
            x: 5 + detailsEditor.leftPadding
            y: 8
            width: parent.width - 10 - detailsEditor.leftPadding
            text: form.formState.detailsPlaceholder
            color: Palette.tertiaryText
            wrapMode: Text.Wrap
        }
        ScrollView {
            anchors.fill: parent
            TextArea {
                id: detailsEditor
                objectName: "feedbackDetails"
                // Tab goes on to the next control, as from every field of a form.
                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                text: form.formState.details
                wrapMode: TextEdit.Wrap
                color: Palette.text
                background: null
                onTextChanged: if (text !== form.formState.details) form.formState.editDetails(text)
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        SmallSpinner {
            objectName: "feedbackProgress"
            visible: form.formState.statusKind === "progress"
            running: visible
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
        }
        RowLayout {
            objectName: "feedbackStatus"
            visible: form.formState.statusKind === "label"
            spacing: 5
            Layout.fillWidth: true
            readonly property color tone: form.formState.statusIsWarning ? Palette.warning : Palette.secondaryText
            Symbol { name: form.formState.statusSymbol; size: 14; color: parent.tone }
            Label {
                objectName: "feedbackStatusText"
                text: form.formState.statusText
                color: parent.tone
                font.pixelSize: 12
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Item { Layout.fillWidth: true; visible: form.formState.statusKind !== "label" }
        Button {
            objectName: "feedbackSend"
            text: form.formState.sendTitle
            enabled: form.formState.canSend
            highlighted: enabled
            // Highlighted, the style draws its focus frame in the fill's own colour.
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            onClicked: form.formState.submit()
        }
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: form.shortcutsEnabled && form.formState.canSend
        onActivated: form.formState.submit()
    }
}
