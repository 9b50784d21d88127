import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.Ask
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The side panel in which the user asks about this one note. Answers are Markdown whose links open
// only through the safe-link helper; an answer's context menu copies it. Escape closes the panel.
Rectangle {
    id: root
    property var page
    readonly property MacAskPanelState panelState: ask

    MacAskPanelState {
        id: ask
        page: root.page
    }

    implicitWidth: 340
    color: Palette.window

    Rectangle { anchors { left: parent.left; top: parent.top; bottom: parent.bottom } width: 1; color: Palette.separator }

    // The field takes the keyboard when the panel comes on screen; a hidden panel never holds it.
    Component.onCompleted: if (visible) field.forceActiveFocus()
    onVisibleChanged: {
        if (visible)
            field.forceActiveFocus()
        else if (field.activeFocus)
            field.focus = false
    }

    // Only while the panel shows; a field that uses Escape itself (the composer's) takes it first.
    Shortcut {
        sequence: "Esc"
        enabled: root.visible
        onActivated: ask.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            Label { text: "Ask"; font.family: "serif"; font.pixelSize: 17; font.weight: Font.DemiBold; color: Palette.text }
            Item { Layout.fillWidth: true }
            AbstractButton {
                objectName: "askClose"
                implicitWidth: 26
                implicitHeight: 26
                hoverEnabled: true
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                Accessible.name: "Close"
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: "Close (Esc)"
                contentItem: Item { Symbol { anchors.centerIn: parent; name: "xmark"; size: 11; color: Palette.secondaryText } }
                onClicked: ask.close()
            }
        }

        Flickable {
            id: transcript
            objectName: "askTranscript"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: body.implicitHeight + 12
            clip: true
            ScrollBar.vertical: ScrollBar {}

            function scrollToEnd() {
                contentY = Math.max(0, contentHeight - height)
            }
            onContentHeightChanged: scrollToEnd()
            onHeightChanged: scrollToEnd()

            ColumnLayout {
                id: body
                x: 18
                width: transcript.width - 36
                spacing: 18

                ColumnLayout {
                    id: intro
                    objectName: "askIntro"
                    visible: ask.showsIntro
                    Layout.fillWidth: true
                    spacing: 10
                    // ↑/↓ (and Page Up/Down, Home/End) move the keyboard from question to question; Return asks it.
                    Keys.onPressed: event => {
                        const row = ListKeyMove.rowIn(intro, "askSuggestionRow", event.key, event.modifiers, transcript.height)
                        if (!row)
                            return
                        event.accepted = true
                        row.forceActiveFocus(Qt.TabFocusReason)
                        ScrollIntoView.reveal(transcript, row)
                    }
                    Label {
                        objectName: "askIntroText"
                        Layout.fillWidth: true
                        text: ask.intro
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Palette.secondaryText
                    }
                    Repeater {
                        model: KeptRows { rows: ask.suggestions }
                        // A button the keyboard reaches, drawn as the line of words it was.
                        delegate: AbstractButton {
                            id: suggestion
                            required property string modelData
                            required property int index
                            readonly property bool askSuggestionRow: true
                            objectName: "askSuggestion" + index
                            text: modelData
                            Accessible.name: modelData
                            onClicked: ask.send(modelData)
                            Keys.onReturnPressed: ask.send(modelData)
                            Keys.onEnterPressed: ask.send(modelData)
                            topPadding: 4
                            bottomPadding: 4
                            leftPadding: 4
                            rightPadding: 4
                            Layout.leftMargin: -4
                            Layout.topMargin: -4
                            Layout.bottomMargin: -4
                            background: Item {
                                ListKeyRing { anchors.fill: parent; radius: 6; visible: suggestion.visualFocus }
                            }
                            contentItem: Label {
                                text: suggestion.text
                                font.pixelSize: 13
                                color: Palette.accent
                            }
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                        }
                    }
                }

                Repeater {
                    model: KeptRows { rows: ask.messages }
                    delegate: Item {
                        id: message
                        required property var modelData
                        required property int index
                        objectName: "askMessage" + index
                        // A kept row handed another message closes the menu opened for the answer it showed.
                        readonly property string messageId: modelData.id
                        onMessageIdChanged: copyMenu.close()
                        Layout.fillWidth: true
                        implicitHeight: modelData.isUser ? question.implicitHeight : answer.implicitHeight

                        TextEdit {
                            id: question
                            visible: message.modelData.isUser
                            width: parent.width
                            text: message.modelData.content
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Palette.text
                        }
                        SummaryMarkdownView {
                            id: answer
                            objectName: "askAnswer" + message.index
                            visible: !message.modelData.isUser
                            width: parent.width
                            summary: message.modelData.isUser ? "" : message.modelData.content
                            style: "answer"
                        }
                        TapHandler {
                            enabled: !message.modelData.isUser
                            acceptedButtons: Qt.RightButton
                            onTapped: copyMenu.make().popup()
                        }
                        OnDemandPopup {
                            id: copyMenu
                            sourceComponent: Menu {
                                MenuItem { text: "Copy"; onTriggered: ask.copyAnswer(message.modelData.content) }
                            }
                        }
                    }
                }

                MacNoteStatusLine {
                    objectName: "askReading"
                    visible: ask.isAsking
                    Layout.fillWidth: true
                    text: ask.readingLine
                }
                Label {
                    objectName: "askError"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: ask.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Palette.destructive
                }
                Item { objectName: "ask-bottom"; Layout.preferredHeight: 1; Layout.fillWidth: true }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.margins: 12
            implicitHeight: inputRow.implicitHeight + 20

            GlassCapsule { anchors.fill: parent; radius: Math.min(height / 2, 20) }

            RowLayout {
                id: inputRow
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                spacing: 8

                ScrollView {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    Layout.maximumHeight: field.font.pixelSize * 1.4 * 5 + 4
                    TextArea {
                        id: field
                        objectName: "askField"
                        // Tab goes on to the next control, as from every field of a form.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        placeholderText: ask.placeholder
                        text: ask.question
                        onTextChanged: ask.question = text
                        wrapMode: TextArea.Wrap
                        font.pixelSize: 14
                        background: null
                        padding: 0
                        Keys.onReturnPressed: event => {
                            if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return }
                            ask.send(ask.question)
                        }
                        Keys.onEnterPressed: ask.send(ask.question)
                    }
                }
                AbstractButton {
                    objectName: "askSend"
                    Layout.alignment: Qt.AlignBottom
                    implicitWidth: 26
                    implicitHeight: 26
                    enabled: ask.canSend
                    opacity: enabled ? 1 : 0.4
                    Accessible.name: "Send"
                    background: Rectangle { radius: 13; color: Palette.prominentFill }
                    contentItem: Item { Symbol { anchors.centerIn: parent; name: "arrow.up"; size: 12; color: Palette.onFill } }
                    onClicked: ask.send(ask.question)
                }
            }
        }
    }
}
