import TuvoCortivane.Calls
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.EchoSphere
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// The call card inside the capture island, 372 wide: the sphere with the name, the status and the last
// lines (or, while typing, the transcript and the message field), the controls or the end actions, and
// the Claude Code chats.
Item {
    id: body
    required property TuvoCallIslandBodyState bodyState
    // The island is dark in both appearances: its texts take the island's light colours, not the app's.
    readonly property int duration: ReduceMotion.reduceMotion ? 0 : 200

    function tint(color, alpha) { return Qt.rgba(color.r, color.g, color.b, alpha) }

    implicitWidth: 372
    implicitHeight: stack.implicitHeight + 10 + 16

    Component.onCompleted: bodyState.bodyShown()
    Component.onDestruction: bodyState.bodyRemoved()

    Column {
        id: stack
        x: 16
        y: 10
        width: body.width - 32
        spacing: 12

        Row {
            objectName: "callIslandHeader"
            width: parent.width
            spacing: 14

            Item {
                readonly property real side: body.bodyState.isTyping ? 56 : 96
                width: side
                height: side
                EchoSphereView {
                    objectName: "callIslandSphere"
                    y: body.bodyState.isTyping ? 0 : -4
                    width: parent.side
                    height: parent.side
                    mood: body.bodyState.mood
                    level: function() { return body.bodyState.level }
                    still: body.bodyState.isOver
                }
            }

            Column {
                width: parent.width - x
                spacing: 3

                Row {
                    width: parent.width
                    spacing: 6
                    Text {
                        objectName: "callIslandName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 28
                        text: "Tuvo"
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: IslandPalette.primary
                    }
                    AbstractButton {
                        objectName: "callIslandMinimize"
                        width: 22
                        height: 22
                        hoverEnabled: true
                        Accessible.name: "Minimize the call"
                        Accessible.role: Accessible.Button
                        ToolTip.text: "Fold the call into the island. Click the island to open it again."
                        ToolTip.visible: hovered
                        ToolTip.delay: AppToolTip.delay
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; border.color: IslandPalette.brandText; radius: 13; visible: parent.visualFocus }
                        background: Rectangle { radius: 11; color: body.tint(IslandPalette.primary, 0.08) }
                        contentItem: Item {
                            Symbol { anchors.centerIn: parent; name: "chevron.up"; size: 10; color: IslandPalette.secondary }
                        }
                        onClicked: body.bodyState.minimize()
                    }
                }
                Text {
                    objectName: "callIslandStatus"
                    width: parent.width
                    text: body.bodyState.statusLine
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: body.bodyState.isFailed ? IslandPalette.primary : IslandPalette.brandText
                    // A new status fades in.
                    onTextChanged: if (body.duration > 0) statusFade.restart()
                    // Through the property, not the scene graph: an animator started as the island is built
                    // left the words drawn at its first step.
                    NumberAnimation on opacity {
                        id: statusFade
                        running: false
                        from: 0.2
                        to: 1
                        duration: body.duration
                    }
                }
                // The last lines, or the hint before anyone spoke; nothing when the call failed.
                Column {
                    objectName: "callIslandTail"
                    visible: !body.bodyState.isTyping
                    width: parent.width
                    topPadding: 5
                    spacing: 5
                    height: Math.max(44, implicitHeight)
                    Text {
                        objectName: "callIslandHint"
                        visible: !body.bodyState.isFailed && body.bodyState.previewLines.length === 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: body.bodyState.hint
                        font.pixelSize: 11
                        color: IslandPalette.secondary
                    }
                    Repeater {
                        model: body.bodyState.previewLines
                        delegate: IslandLine {
                            required property var modelData
                            objectName: "callIslandTailLine"
                            line: modelData
                        }
                    }
                }
            }
        }

        Column {
            objectName: "callIslandTyping"
            visible: body.bodyState.isTyping
            width: parent.width
            spacing: 8
            // Entering typing: the island takes the keyboard, then the field.
            onVisibleChanged: if (visible) body.bodyState.typingViewShown()

            ListView {
                id: transcript
                objectName: "callIslandTranscript"
                width: parent.width
                height: Math.min(contentHeight + 4, 130)
                topMargin: 2
                bottomMargin: 2
                spacing: 8
                clip: true
                model: body.bodyState.isTyping ? body.bodyState.lines : []
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn; visible: transcript.contentHeight > transcript.height }
                delegate: IslandLine {
                    required property var modelData
                    line: modelData
                    limited: false
                    width: transcript.width - 8
                }
                Behavior on contentY {
                    enabled: body.duration > 0 && !transcript.moving
                    NumberAnimation { duration: body.duration; easing.type: Easing.InOutQuad }
                }
                onContentHeightChanged: Qt.callLater(positionViewAtEnd)
                onVisibleChanged: if (visible) positionViewAtEnd()
                Component.onCompleted: positionViewAtEnd()
            }
            Text {
                objectName: "callIslandSendFailed"
                visible: body.bodyState.sendFailed
                text: "That didn't send. Try again."
                font.pixelSize: 11
                color: IslandPalette.secondary
            }
            Row {
                width: parent.width
                spacing: 6
                Rectangle {
                    width: parent.width - 32
                    height: field.height
                    anchors.bottom: parent.bottom
                    radius: 12
                    color: body.tint(IslandPalette.primary, 0.08)
                    TextArea {
                        id: field
                        objectName: "callIslandField"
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
                        font.pixelSize: 12
                        color: IslandPalette.primary
                        placeholderTextColor: IslandPalette.tertiary
                        background: null
                        text: body.bodyState.draft
                        // One to three lines, then it scrolls inside.
                        height: Math.min(implicitHeight, 3 * Math.ceil(font.pixelSize * 1.3) + 14)
                        Accessible.name: "Message Tuvo"
                        onTextChanged: if (text !== body.bodyState.draft) body.bodyState.draft = text
                        Keys.onReturnPressed: (event) => {
                            if (event.modifiers & Qt.ShiftModifier) {
                                event.accepted = false
                                return
                            }
                            body.bodyState.send()
                        }
                        Keys.onEnterPressed: body.bodyState.send()
                        Keys.onEscapePressed: body.bodyState.leaveTyping()
                        Connections {
                            target: body.bodyState
                            function onFieldFocusedChanged() {
                                if (body.bodyState.fieldFocused)
                                    field.forceActiveFocus()
                                else
                                    field.focus = false
                            }
                        }
                    }
                }
                AbstractButton {
                    objectName: "callIslandSend"
                    width: 26
                    height: 26
                    anchors.bottom: parent.bottom
                    enabled: body.bodyState.canSend
                    Accessible.name: "Send"
                    Accessible.role: Accessible.Button
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; border.color: IslandPalette.brandText; radius: 15; visible: parent.visualFocus }
                    background: Rectangle {
                        radius: 13
                        color: IslandPalette.brand
                        opacity: body.bodyState.canSend ? 1 : 0.4
                    }
                    contentItem: Item {
                        Symbol { anchors.centerIn: parent; name: "arrow.up"; size: 11; color: IslandPalette.primary }
                    }
                    onClicked: body.bodyState.send()
                }
            }
        }

        Row {
            objectName: "callIslandControls"
            visible: !body.bodyState.isOver
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 26

            TuvoCallRoundButton {
                objectName: "callIslandMute"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 56
                visible: !body.bodyState.isTyping
                enabled: body.bodyState.isLive
                diameter: 34
                symbolColor: IslandPalette.primary
                labelColor: IslandPalette.secondary
                circleColor: IslandPalette.primaryAt(0.10)
                symbol: body.bodyState.isMuted ? "mic.slash.fill" : "mic.fill"
                label: body.bodyState.isMuted ? "Unmute" : "Mute"
                onClicked: body.bodyState.toggleMute()
            }
            TuvoCallRoundButton {
                objectName: "callIslandTalk"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 56
                visible: body.bodyState.isTyping
                diameter: 34
                symbolColor: IslandPalette.primary
                labelColor: IslandPalette.secondary
                circleColor: IslandPalette.primaryAt(0.10)
                symbol: "mic.fill"
                label: "Talk"
                help: "Back to talking"
                onClicked: body.bodyState.leaveTyping()
            }
            TuvoCallRoundButton {
                objectName: "callIslandEnd"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 56
                diameter: 40
                symbolColor: IslandPalette.primary
                labelColor: IslandPalette.secondary
                circleColor: IslandPalette.red
                symbol: "phone.down.fill"
                label: "End"
                help: body.bodyState.endTooltip
                onClicked: body.bodyState.endCall()
            }
            TuvoCallRoundButton {
                objectName: "callIslandType"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 56
                enabled: body.bodyState.isLive
                diameter: 34
                symbolColor: IslandPalette.primary
                labelColor: IslandPalette.secondary
                circleColor: IslandPalette.primaryAt(body.bodyState.isTyping ? 0.20 : 0.10)
                symbol: "keyboard"
                label: "Type"
                help: "Type instead. Your mic is off while you type."
                onClicked: body.bodyState.isTyping ? body.bodyState.leaveTyping() : body.bodyState.startTyping()
            }
        }

        Row {
            objectName: "callIslandEndActions"
            visible: body.bodyState.isOver
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 26
            Repeater {
                model: body.bodyState.endActions
                delegate: TuvoCallRoundButton {
                    required property var modelData
                    objectName: "callIslandEndAction_" + modelData.action
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    implicitWidth: 56
                    diameter: modelData.brand ? 40 : 34
                    symbol: modelData.symbol
                    symbolColor: IslandPalette.primary
                labelColor: IslandPalette.secondary
                    circleColor: modelData.brand ? IslandPalette.brand : IslandPalette.primaryAt(0.10)
                    label: modelData.label
                    onClicked: body.bodyState.runEndAction(modelData.action)
                }
            }
        }

        TuvoCallChatsSection {
            width: parent.width
            visible: body.bodyState.showsChatsSection
            cardState: body.bodyState
            compact: true
            primaryText: IslandPalette.primary
            secondaryText: IslandPalette.secondary
            tertiaryText: IslandPalette.tertiary
        }
    }

    component IslandLine: TextEdit {
        required property var line
        property bool limited: true
        readonly property int lineLimit: line.isUser ? 2 : 3
        width: parent ? parent.width : 0
        text: line.text
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: line.isUser ? 11 : 12
        color: line.isUser ? IslandPalette.secondary : IslandPalette.primary
        selectionColor: Qt.rgba(IslandPalette.brand.r, IslandPalette.brand.g, IslandPalette.brand.b, 0.28)
        // TextEdit has no line limit: clip to the allowed number of lines.
        height: limited ? Math.min(contentHeight, lineLimit * Math.ceil(font.pixelSize * 1.3)) : contentHeight
        clip: limited
    }
}
