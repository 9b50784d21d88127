import TuvoCortivane.Ask
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The Ask screen over one chat model: the scope's bar, the conversation (or the empty state with its
// prompts) and the composer. The model lives in the chat store, so closing the screen stops nothing.
Item {
    id: root
    objectName: "askDodorView"
    required property AskDodorViewModel vm
    property string seedPrompt
    readonly property AskDodorViewState screen: screenState
    readonly property color brand: Palette.brand

    signal clearPin()
    // The project sheet closes ("Done", Escape, or a cited note opened).
    signal dismissed()

    AskDodorViewState {
        id: screenState
        vm: root.vm
        seedPrompt: root.seedPrompt
        onDismissRequested: root.dismissed()
        onScrollToEndRequested: messageList.positionViewAtEnd()
    }

    Component.onCompleted: {
        composerField.forceActiveFocus()
        Qt.callLater(screenState.appear)
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.visible && screenState.scope === "project"
        onActivated: root.dismissed()
    }

    component NewChatButton: Button {
        objectName: "askNewChat"
        text: "New Chat"
        icon.width: 0
        enabled: screenState.newChatEnabled
        ToolTip.visible: hovered
        ToolTip.text: "Clear this conversation and start a new chat"
        onClicked: root.vm.clear()
        contentItem: Row {
            spacing: 6
            opacity: enabled ? 1 : 0.4
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "square.and.pencil"; size: 14; color: Palette.text }
            Label { anchors.verticalCenter: parent.verticalCenter; text: "New Chat"; font.pixelSize: 13; color: Palette.text }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The window's own toolbar row of this screen: its title and "New Chat".
        RowLayout {
            objectName: "askToolbar"
            visible: screenState.scope !== "project"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            Label {
                objectName: "askNavigationTitle"
                text: screenState.navigationTitle
                font.pixelSize: 15; font.weight: Font.DemiBold
                color: Palette.text
            }
            Item { Layout.fillWidth: true }
            NewChatButton {}
        }

        Rectangle {
            objectName: "askProjectHeader"
            visible: screenState.scope === "project"
            Layout.fillWidth: true
            implicitHeight: projectRow.implicitHeight + 24
            color: Palette.surface
            RowLayout {
                id: projectRow
                anchors.fill: parent
                anchors.leftMargin: 20; anchors.rightMargin: 20
                spacing: 8
                Symbol { name: "wand.and.stars"; size: 12; color: root.brand }
                Label {
                    objectName: "askProjectName"
                    text: screenState.projectHeaderName
                    font.pixelSize: 13; font.weight: Font.DemiBold
                    color: Palette.text
                }
                Label { text: "only"; font.pixelSize: 11; color: Palette.secondaryText }
                Item { Layout.fillWidth: true }
                NewChatButton { objectName: "askProjectNewChat" }
                Button { objectName: "askDone"; text: "Done"; onClicked: root.dismissed() }
            }
        }

        Rectangle {
            objectName: "askPinnedBanner"
            visible: screenState.scope === "pinned"
            Layout.fillWidth: true
            implicitHeight: bannerRow.implicitHeight + 16
            color: Qt.rgba(root.brand.r, root.brand.g, root.brand.b, 0.10)
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: 14; anchors.rightMargin: 14
                spacing: 8
                Symbol { name: "sparkles.rectangle.stack"; size: 14; color: root.brand }
                Label {
                    objectName: "askBannerText"
                    text: screenState.bannerText
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    objectName: "askEverything"
                    implicitWidth: everythingRow.implicitWidth
                    implicitHeight: everythingRow.implicitHeight
                    ToolTip.visible: hovered
                    ToolTip.text: "Drop the pinned notes and ask your whole dodor"
                    onClicked: root.clearPin()
                    contentItem: Row {
                        id: everythingRow
                        spacing: 4
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "xmark.circle.fill"; size: 12; color: Palette.secondaryText }
                        Label { anchors.verticalCenter: parent.verticalCenter; text: "Ask everything"; font.pixelSize: 11; color: Palette.secondaryText }
                    }
                    background: Item {}
                }
            }
        }

        // The conversation, or the empty state.
        ListView {
            id: messageList
            objectName: "askMessages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.vm ? root.vm.messages : null
            spacing: 24
            topMargin: 24
            bottomMargin: 24
            readonly property real columnWidth: Math.min(760, width) - 48
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            // A new message brings the end into view, and the view stays there as the answer streams in and
            // grows, until the user scrolls or moves by the keys away from it.
            property bool followsEnd: true
            onCountChanged: {
                followsEnd = true
                positionViewAtEnd()
            }
            onContentHeightChanged: if (followsEnd) positionViewAtEnd()
            onMovementStarted: followsEnd = false
            // At the end of its rows: the view counts its bottom margin past it, which positionViewAtEnd() does not.
            onMovementEnded: followsEnd = contentY + height >= originY + contentHeight - 1
            // Tab comes to the conversation and the list keys move from message to message; Tab from there
            // reaches the current message's buttons.
            activeFocusOnTab: true
            keyNavigationEnabled: false
            currentIndex: -1
            highlightMoveDuration: 0
            // Tab into the conversation lands on its newest message, drawn with the ring.
            onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = count - 1
            highlightResizeDuration: 0
            // The view sizes its highlight to the row; the ring stands around the message's column.
            highlight: Item {
                ListKeyRing {
                    visible: messageList.activeFocus
                    x: (parent.width - width) / 2
                    width: messageList.columnWidth + 16
                    height: parent.height
                }
            }
            Keys.onPressed: event => {
                const to = ListKeyMove.targetIn(messageList, event.key, event.modifiers)
                if (to < 0)
                    return
                // Set first: rows made as the view moves change its height on the way.
                followsEnd = to === messageList.count - 1
                event.accepted = ListKeyMove.moveCurrent(messageList, event.key, event.modifiers)
            }

            delegate: Item {
                id: row
                required property int index
                required property string messageId
                required property string role
                required property string content
                required property var timestamp
                required property bool hasFailure
                required property string failureMessage
                required property bool failureRetryable
                required property var sources
                readonly property bool isLast: index === messageList.count - 1
                width: messageList.width
                implicitHeight: messageView.implicitHeight

                AskDodorMessageView {
                    id: messageView
                    objectName: "askMessage" + row.index
                    x: (parent.width - width) / 2
                    width: messageList.columnWidth
                    messageId: row.messageId
                    role: row.role
                    content: row.content
                    timestamp: row.timestamp
                    hasFailure: row.hasFailure
                    failureMessage: row.failureMessage
                    failureRetryable: row.failureRetryable
                    sources: row.sources
                    isStreaming: root.vm.isStreaming && row.isLast && row.role !== "user"
                    statusLabel: root.vm.statusLabel
                    canRetry: row.isLast && !root.vm.isStreaming
                    onRetry: root.vm.retryLast()
                    onCopy: screenState.copyMessage(row.content)
                    onSave: root.vm.saveMessageAsNote(row.messageId)
                    onAddTask: root.vm.addTaskFromMessage(row.messageId)
                    onOpenSource: entryId => screenState.openSource(entryId)
                }
            }

            footer: Item {
                width: messageList.width
                implicitHeight: footerColumn.implicitHeight + 24
                Column {
                    id: footerColumn
                    y: 24
                    x: (parent.width - width) / 2
                    width: messageList.columnWidth
                    RowLayout {
                        objectName: "askErrorRow"
                        visible: root.vm && root.vm.errorMessage.length > 0
                        width: parent.width
                        spacing: 6
                        Symbol { name: "exclamationmark.triangle.fill"; size: 12; color: Palette.warning }
                        Label {
                            objectName: "askErrorText"
                            Layout.fillWidth: true
                            text: root.vm ? root.vm.errorMessage : ""
                            wrapMode: Text.Wrap
                            font.pixelSize: 11
                            color: Palette.secondaryText
                        }
                    }
                    // The target of every automatic scroll.
                    Item { objectName: "ask-bottom"; width: parent.width; height: 1 }
                }
            }
        }

        // Composer.
        Item {
            Layout.fillWidth: true
            implicitHeight: composerCard.height + 28
            GlassCard {
                id: composerCard
                objectName: "askComposer"
                cornerRadius: 26
                width: Math.min(760, parent.width - 40)
                x: (parent.width - width) / 2
                y: 14
                height: composerRow.implicitHeight + 24
                RowLayout {
                    id: composerRow
                    anchors.fill: parent
                    anchors.leftMargin: 18; anchors.rightMargin: 18
                    anchors.topMargin: 12; anchors.bottomMargin: 12
                    spacing: 12
                    ScrollView {
                        id: composerScroll
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignBottom
                        // From one line up to five.
                        Layout.preferredHeight: Math.min(composerField.implicitHeight, composerField.font.pixelSize * 1.4 * 5 + 8)
                        TextArea {
                            id: composerField
                            objectName: "askComposerField"
                            // Tab goes on to the next control, as from every field of a form.
                            Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                            placeholderText: "Ask anything about your notes, meetings, and tasks…"
                            Accessible.name: "Message Tuvo"
                            wrapMode: TextArea.Wrap
                            font.pixelSize: 14
                            background: Item {}
                            text: root.vm ? root.vm.draft : ""
                            onTextChanged: if (root.vm && root.vm.draft !== text) root.vm.draft = text
                            Keys.onReturnPressed: event => {
                                if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return }
                                screenState.send()
                            }
                            Keys.onEnterPressed: screenState.send()
                        }
                    }
                    AbstractButton {
                        id: sendButton
                        objectName: "askSend"
                        Layout.alignment: Qt.AlignBottom
                        implicitWidth: 32; implicitHeight: 32
                        enabled: screenState.canSend
                        Accessible.name: root.vm && root.vm.isStreaming ? "Tuvo is replying" : "Send message"
                        onClicked: screenState.send()
                        background: Rectangle {
                            radius: 16
                            color: screenState.canSend ? root.brand
                                 : Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.35)
                        }
                        contentItem: Item {
                            Symbol {
                                anchors.centerIn: parent
                                visible: !(root.vm && root.vm.isStreaming)
                                name: "arrow.up"; size: 16; color: Palette.onFill
                            }
                            SmallSpinner {
                                objectName: "askSendSpinner"
                                anchors.centerIn: parent
                                visible: root.vm && root.vm.isStreaming
                                running: visible
                                width: 20; height: 20
                                color: Palette.onFill
                            }
                        }
                    }
                }
            }
        }
    }

    // Empty state over the message area.
    ColumnLayout {
        id: emptyState
        objectName: "askEmptyState"
        visible: root.vm && root.vm.messages.count === 0
        y: messageList.y + screenState.emptyTopPadding
        x: (root.width - width) / 2
        width: Math.min(760, root.width) - 48
        spacing: 24
        Symbol { Layout.alignment: Qt.AlignHCenter; name: "sparkles"; size: 34; color: root.brand }
        Label {
            objectName: "askEmptyTitle"
            Layout.alignment: Qt.AlignHCenter
            text: screenState.emptyTitle
            font.family: "serif"; font.pixelSize: 24; font.weight: Font.DemiBold
            color: Palette.text
        }
        Label {
            objectName: "askEmptyLine"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            Layout.preferredWidth: Math.min(420, implicitWidth)
            text: screenState.emptyLine
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Palette.secondaryText
        }
        Column {
            id: seedPrompts
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            spacing: 8
            // ↑/↓ (and Page Up/Down, Home/End) move the keyboard from prompt to prompt; Space asks it.
            Keys.onPressed: event => {
                const prompt = ListKeyMove.rowIn(seedPrompts, "askSeedPromptRow", event.key, event.modifiers, root.height)
                if (!prompt)
                    return
                event.accepted = true
                prompt.forceActiveFocus(Qt.TabFocusReason)
            }
            Repeater {
                model: screenState.seedPrompts
                delegate: AbstractButton {
                    id: seedPrompt
                    required property string modelData
                    required property int index
                    readonly property bool askSeedPromptRow: true
                    objectName: "askSeedPrompt" + index
                    implicitWidth: promptRow.implicitWidth + 24
                    implicitHeight: promptRow.implicitHeight + 14
                    Accessible.name: modelData
                    onClicked: screenState.sendPrompt(modelData)
                    Keys.onReturnPressed: screenState.sendPrompt(modelData)
                    Keys.onEnterPressed: screenState.sendPrompt(modelData)
                    background: ChipBackground {
                        ListKeyRing { anchors.fill: parent; radius: height / 2; visible: seedPrompt.visualFocus }
                    }
                    contentItem: Item {
                        Row {
                            id: promptRow
                            anchors.centerIn: parent
                            spacing: 6
                            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.turn.down.right"; size: 10; color: Palette.secondaryText }
                            Label { anchors.verticalCenter: parent.verticalCenter; text: modelData; font.pixelSize: 13; color: Palette.text }
                        }
                    }
                }
            }
        }
    }

    // Confirmations at the top centre.
    Rectangle {
        id: toast
        objectName: "askToast"
        readonly property string text: root.vm ? root.vm.actionToast : ""
        property string shown
        onTextChanged: if (text.length > 0) shown = text
        opacity: text.length > 0 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        width: toastLabel.implicitWidth + 24
        height: toastLabel.implicitHeight + 12
        radius: height / 2
        color: Palette.raisedSurface
        border.width: 1
        border.color: Palette.separator
        Label {
            id: toastLabel
            objectName: "askToastText"
            anchors.centerIn: parent
            text: toast.shown
            font.pixelSize: 11; font.weight: Font.DemiBold
            color: Palette.text
        }
    }
}
