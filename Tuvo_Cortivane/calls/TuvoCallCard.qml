import TuvoCortivane.Calls
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.EchoSphere
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// One call with Tuvo, 300 wide: the Claude Code chats, then the sphere with the status and the last lines
// (or, while typing, the transcript and the message field), then the controls or the end actions.
Item {
    id: card
    required property TuvoCallCardState cardState
    readonly property color primary: Palette.text
    readonly property int duration: ReduceMotion.reduceMotion ? 0 : 200

    function tint(color, alpha) { return Qt.rgba(color.r, color.g, color.b, alpha) }

    implicitWidth: 300
    implicitHeight: stack.implicitHeight + 32

    GlassCard {
        anchors.fill: parent
        cornerRadius: 22
    }
    Rectangle {
        objectName: "callDarkTint"
        anchors.fill: parent
        radius: 22
        color: Palette.dark ? Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, 0.5) : "transparent"
    }
    // Dragged by any empty part of the card.
    PanelDragHandle {
        objectName: "callCardDragHandle"
        anchors.fill: parent
    }

    Column {
        id: stack
        x: 16
        y: 16
        width: card.width - 32
        spacing: 0

        TuvoCallChatsSection {
            width: parent.width
            visible: card.cardState.showsChatsSection
            cardState: card.cardState
        }

        Loader {
            id: middle
            width: parent.width
            sourceComponent: card.cardState.isTyping ? typingView : talkingView
        }

        Item { width: 1; height: 14 }

        Row {
            objectName: "callControls"
            visible: !card.cardState.isOver
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 22

            TuvoCallRoundButton {
                objectName: "callMute"
                anchors.verticalCenter: parent.verticalCenter
                visible: !card.cardState.isTyping
                enabled: card.cardState.isLive
                symbol: card.cardState.isMuted ? "mic.slash.fill" : "mic.fill"
                label: card.cardState.isMuted ? "Unmute" : "Mute"
                onClicked: card.cardState.toggleMute()
            }
            TuvoCallRoundButton {
                objectName: "callTalk"
                anchors.verticalCenter: parent.verticalCenter
                visible: card.cardState.isTyping
                symbol: "mic.fill"
                label: "Talk"
                help: "Back to talking"
                onClicked: card.cardState.leaveTyping()
            }
            TuvoCallRoundButton {
                objectName: "callEnd"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "phone.down.fill"
                diameter: 48
                symbolColor: Palette.onFill
                circleColor: Palette.destructiveFill
                label: "End"
                help: card.cardState.endTooltip
                onClicked: card.cardState.endCall()
            }
            TuvoCallRoundButton {
                objectName: "callType"
                anchors.verticalCenter: parent.verticalCenter
                enabled: card.cardState.isLive
                symbol: "keyboard"
                circleColor: card.tint(card.primary, card.cardState.isTyping ? 0.16 : 0.08)
                label: "Type"
                help: "Type instead. Your mic is off while you type."
                onClicked: card.cardState.isTyping ? card.cardState.leaveTyping() : card.cardState.startTyping()
            }
        }

        Row {
            objectName: "callEndActions"
            visible: card.cardState.isOver
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 22
            Repeater {
                model: card.cardState.endActions
                delegate: TuvoCallRoundButton {
                    required property var modelData
                    objectName: "callEndAction_" + modelData.action
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    symbol: modelData.symbol
                    diameter: modelData.diameter
                    symbolColor: modelData.brand ? Palette.onFill : Palette.text
                    circleColor: modelData.brand ? Palette.prominentFill : card.tint(card.primary, 0.08)
                    label: modelData.label
                    onClicked: card.cardState.runEndAction(modelData.action)
                }
            }
        }
    }

    component TranscriptLine: TextEdit {
        required property var line
        property bool limited: true
        readonly property int lineLimit: line.isUser ? 2 : 4
        width: parent ? parent.width : 0
        text: line.text
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: line.isUser ? 11 : 13
        color: line.isUser ? Palette.secondaryText : Palette.text
        selectionColor: Palette.selection
        // TextEdit has no line limit: clip to the allowed number of lines.
        height: limited ? Math.min(contentHeight, lineLimit * Math.ceil(font.pixelSize * 1.3)) : contentHeight
        clip: limited
    }

    Component {
        id: talkingView
        Column {
            spacing: 0
            // The name sits 14 up inside the sphere's frame; the sphere 4 lower under the chats section. A loud
            // voice swells the sphere to its frame's edge: it is cut where the name begins, never drawn over it.
            Item {
                objectName: "callSphereFrame"
                readonly property real topMargin: card.cardState.showsChatsSection ? 4 : 0
                width: parent.width
                height: topMargin + 200 - 14
                clip: true
                EchoSphereView {
                    objectName: "callSphere"
                    x: (parent.width - width) / 2
                    y: parent.topMargin
                    width: 200
                    height: 200
                    mood: card.cardState.mood
                    level: function() { return card.cardState.level }
                    still: card.cardState.isOver
                }
            }
            Text {
                objectName: "callTuvoName"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Tuvo"
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Palette.text
            }
            Item { width: 1; height: 2 }
            Text {
                objectName: "callStatusLine"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: card.cardState.statusLine
                font.pixelSize: 13
                color: card.cardState.isFailed ? Palette.text : Palette.secondaryText
            }
            Item { width: 1; height: 12 }
            Item {
                objectName: "callPreview"
                width: parent.width
                height: Math.max(64, preview.implicitHeight)
                Column {
                    id: preview
                    anchors.bottom: parent.bottom
                    width: parent.width
                    spacing: 6
                    Text {
                        objectName: "callHint"
                        visible: !card.cardState.isFailed && card.cardState.previewLines.length === 0
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: card.cardState.hint
                        font.pixelSize: 11
                        color: Palette.secondaryText
                    }
                    Repeater {
                        model: card.cardState.previewLines
                        delegate: TranscriptLine {
                            required property var modelData
                            objectName: "callPreviewLine"
                            line: modelData
                        }
                    }
                }
            }
        }
    }

    Component {
        id: typingView
        Column {
            spacing: 8
            Component.onCompleted: card.cardState.typingViewShown()

            Item { width: 1; height: 0 }
            Row {
                spacing: 8
                width: parent.width
                EchoSphereView {
                    width: 44
                    height: 44
                    mood: card.cardState.mood
                    level: function() { return card.cardState.level }
                    still: card.cardState.isOver
                }
                Text {
                    objectName: "callStatusLine"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 52
                    text: card.cardState.statusLine
                    font.pixelSize: 11
                    color: Palette.secondaryText
                    wrapMode: Text.Wrap
                }
            }
            ListView {
                id: transcript
                objectName: "callTranscript"
                width: parent.width
                height: Math.min(contentHeight + 8, 220)
                topMargin: 4
                bottomMargin: 4
                spacing: 10
                clip: true
                model: card.cardState.lines
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: TranscriptLine {
                    required property var modelData
                    line: modelData
                    limited: false
                    width: transcript.width - 8
                }
                Behavior on contentY {
                    enabled: card.duration > 0 && !transcript.moving
                    NumberAnimation { duration: card.duration; easing.type: Easing.InOutQuad }
                }
                // A new line, or the last one growing: the newest stays at the bottom edge.
                onContentHeightChanged: Qt.callLater(positionViewAtEnd)
                Component.onCompleted: positionViewAtEnd()
            }
            Text {
                objectName: "callSendFailed"
                visible: card.cardState.sendFailed
                text: "That didn't send. Try again."
                font.pixelSize: 11
                color: Palette.secondaryText
            }
            Row {
                width: parent.width
                spacing: 6
                Rectangle {
                    width: parent.width - 34
                    height: field.height
                    anchors.bottom: parent.bottom
                    radius: 14
                    color: card.tint(card.primary, 0.06)
                    TextArea {
                        id: field
                        objectName: "callMessageField"
                        // Tab goes on to the next control, as from every field of a form.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        width: parent.width
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 7
                        bottomPadding: 7
                        placeholderText: "Message Tuvo"
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 13
                        color: Palette.text
                        background: null
                        text: card.cardState.draft
                        // One to four lines, then it scrolls inside.
                        height: Math.min(implicitHeight, 4 * Math.ceil(font.pixelSize * 1.3) + 14)
                        Accessible.name: "Message Tuvo"
                        onTextChanged: if (text !== card.cardState.draft) card.cardState.draft = text
                        Keys.onReturnPressed: (event) => {
                            if (event.modifiers & Qt.ShiftModifier) {
                                event.accepted = false
                                return
                            }
                            card.cardState.send()
                        }
                        Keys.onEnterPressed: card.cardState.send()
                        Keys.onEscapePressed: card.cardState.leaveTyping()
                        Connections {
                            target: card.cardState
                            function onFieldFocusedChanged() {
                                if (card.cardState.fieldFocused)
                                    field.forceActiveFocus()
                                else
                                    field.focus = false
                            }
                        }
                        Component.onCompleted: if (card.cardState.fieldFocused) forceActiveFocus()
                    }
                }
                AbstractButton {
                    objectName: "callSend"
                    width: 28
                    height: 28
                    anchors.bottom: parent.bottom
                    enabled: card.cardState.canSend
                    Accessible.name: "Send"
                    Accessible.role: Accessible.Button
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 16; visible: parent.visualFocus }
                    background: Rectangle {
                        radius: 14
                        color: Palette.prominentFill
                        opacity: card.cardState.canSend ? 1 : 0.4
                    }
                    contentItem: Item {
                        Symbol { anchors.centerIn: parent; name: "arrow.up"; size: 12; color: Palette.onFill }
                    }
                    onClicked: card.cardState.send()
                }
            }
        }
    }
}
