import TuvoCortivane.Ask
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One message of an Ask chat: a question as a bubble on the right, or an answer with its header, text,
// failure, cited notes and actions. Holds no model; each button raises its signal.
Item {
    id: root
    property string messageId
    property string role
    property string content
    property var timestamp
    property bool hasFailure
    property string failureMessage
    property bool failureRetryable
    property var sources: []
    property bool isStreaming
    property string statusLabel
    property bool canRetry
    readonly property AskDodorMessageViewState view: messageState

    signal retry()
    signal copy()
    signal save()
    signal addTask()
    signal openSource(string entryId)

    implicitHeight: messageState.isUser ? userColumn.implicitHeight : answerColumn.implicitHeight

    AskDodorMessageViewState {
        id: messageState
        role: root.role
        content: root.content
        timestamp: root.timestamp
        hasFailure: root.hasFailure
        failureMessage: root.failureMessage
        failureRetryable: root.failureRetryable
        isStreaming: root.isStreaming
        statusLabel: root.statusLabel
        sources: root.sources
        canRetry: root.canRetry
    }

    // A question: plain text in a soft bubble, its time below.
    Column {
        id: userColumn
        objectName: "askUserMessage"
        visible: messageState.isUser
        anchors.right: parent.right
        width: Math.min(parent.width - 60, bubbleText.implicitWidth + 32)
        spacing: 6
        Rectangle {
            width: parent.width
            height: bubbleText.implicitHeight + 24
            radius: 20
            color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.06)
            TextEdit {
                id: bubbleText
                objectName: "askUserText"
                x: 16; y: 12
                width: parent.width - 32
                text: root.content
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 14
                color: Palette.text
                selectionColor: Palette.selection
            }
        }
        Label {
            anchors.right: parent.right
            text: messageState.timeText
            font.pixelSize: 10
            color: Palette.tertiaryText
        }
    }

    // An answer.
    ColumnLayout {
        id: answerColumn
        objectName: "askAnswer"
        visible: !messageState.isUser
        width: parent.width
        spacing: 12

        RowLayout {
            objectName: "askAnswerHeader"
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                width: 26; height: 26; radius: 13
                color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.12)
                Symbol { anchors.centerIn: parent; name: "sparkles"; size: 12; color: Palette.accent }
            }
            Label { text: "Tuvo"; font.pixelSize: 14; font.weight: Font.DemiBold; color: Palette.text }
            Item { Layout.fillWidth: true }
            Label { text: messageState.timeText; font.pixelSize: 10; color: Palette.tertiaryText }
        }

        SummaryMarkdownView {
            objectName: "askAnswerText"
            visible: messageState.bodyKind === "markdown"
            Layout.fillWidth: true
            summary: root.content
            style: "answer"
        }
        Label {
            objectName: "askAnswerStatus"
            visible: messageState.bodyKind === "status"
            text: messageState.statusText
            font.pixelSize: 14
            color: Palette.secondaryText
        }

        Rectangle {
            objectName: "askAnswerFailure"
            visible: root.hasFailure
            Layout.fillWidth: true
            implicitHeight: failureColumn.implicitHeight + 24
            radius: 12
            color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.04)
            ColumnLayout {
                id: failureColumn
                x: 12; y: 12
                width: parent.width - 24
                spacing: 8
                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Symbol { name: "exclamationmark.circle"; size: 14; color: Palette.secondaryText; Layout.alignment: Qt.AlignTop }
                    Label {
                        objectName: "askFailureText"
                        Layout.fillWidth: true
                        text: root.failureMessage
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Palette.secondaryText
                    }
                }
                LinkButton {
                    objectName: "askRetryButton"
                    visible: messageState.showsRetry
                    padding: 0
                    text: "Try again"
                    font.pixelSize: 13
                    palette.buttonText: Palette.accent
                    onClicked: root.retry()
                }
            }
        }

        ColumnLayout {
            objectName: "askAnswerFooter"
            visible: messageState.showsFooter
            Layout.fillWidth: true
            Layout.topMargin: 0
            spacing: 6
            Rectangle {
                Layout.fillWidth: true
                Layout.bottomMargin: 2
                height: 0.5
                color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)
            }

            // Cited notes, closed at first.
            ColumnLayout {
                visible: root.sources.length > 0
                Layout.fillWidth: true
                spacing: 8
                AbstractButton {
                    id: sourcesToggle
                    objectName: "askSourcesToggle"
                    Layout.fillWidth: true
                    implicitHeight: Math.max(28, toggleRow.implicitHeight)
                    Accessible.name: messageState.sourcesTitle
                    Accessible.description: messageState.sourcesExpanded ? "Expanded" : "Collapsed"
                    onClicked: messageState.toggleSources()
                    contentItem: RowLayout {
                        id: toggleRow
                        spacing: 5
                        Symbol { name: "doc.on.doc"; size: 12; color: Palette.secondaryText }
                        Label {
                            objectName: "askSourcesTitle"
                            text: messageState.sourcesTitle
                            font.pixelSize: 12; font.weight: Font.Medium
                            color: Palette.secondaryText
                        }
                        Item { Layout.fillWidth: true }
                        Symbol {
                            objectName: "askSourcesChevron"
                            name: "chevron.right"; size: 12; color: Palette.secondaryText
                            rotation: messageState.sourcesExpanded ? 90 : 0
                            Behavior on rotation { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                        }
                    }
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                    background: Item {}
                }
                Repeater {
                    model: KeptRows { rows: messageState.sourcesExpanded ? messageState.sourceRows : [] }
                    delegate: AbstractButton {
                        id: sourceRow
                        required property var modelData
                        required property int index
                        objectName: "askSourceRow" + index
                        Layout.fillWidth: true
                        implicitHeight: sourceContent.implicitHeight + 8
                        ToolTip.visible: hovered
                        ToolTip.text: "Open note"
                        onClicked: root.openSource(modelData.id)
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                        background: Item {}
                        contentItem: RowLayout {
                            id: sourceContent
                            spacing: 8
                            Symbol {
                                objectName: "askSourceIcon"
                                Layout.alignment: Qt.AlignTop
                                Layout.preferredWidth: 16
                                name: sourceRow.modelData.icon; size: 14; color: Palette.secondaryText
                            }
                            ColumnLayout {
                                spacing: 3
                                Layout.fillWidth: true
                                Label {
                                    Layout.fillWidth: true
                                    text: sourceRow.modelData.title
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.pixelSize: 13
                                    color: Palette.text
                                }
                                Label {
                                    visible: sourceRow.modelData.dateText.length > 0
                                    text: sourceRow.modelData.dateText
                                    font.pixelSize: 10
                                    color: Palette.secondaryText
                                }
                            }
                            Symbol { Layout.alignment: Qt.AlignTop; name: "arrow.up.right"; size: 12; color: Palette.tertiaryText }
                        }
                    }
                }
            }

            // Copy, save and add: with titles when they fit, icons only otherwise.
            Item {
                id: actions
                objectName: "askActions"
                visible: messageState.showsActions
                Layout.fillWidth: true
                implicitHeight: 28
                readonly property bool titled: titledRow.implicitWidth <= width
                readonly property var items: [
                    { symbol: "doc.on.doc", title: "Copy", tip: "Copy" },
                    { symbol: "book", title: "Save as note", tip: "Save this answer as a note" },
                    { symbol: "plus.circle", title: "Add Task", tip: "Add Task" }
                ]
                function run(i) { if (i === 0) root.copy(); else if (i === 1) root.save(); else root.addTask() }

                Row {
                    id: titledRow
                    objectName: "askActionsTitled"
                    visible: actions.titled
                    spacing: 16
                    Repeater {
                        model: actions.items
                        delegate: AbstractButton {
                            required property var modelData
                            required property int index
                            objectName: "askAction" + index
                            implicitHeight: 28
                            implicitWidth: Math.max(28, titledLabel.implicitWidth)
                            Accessible.name: modelData.title
                            ToolTip.visible: hovered
                            ToolTip.text: modelData.tip
                            onClicked: actions.run(index)
                            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                            background: Item {}
                            contentItem: Row {
                                id: titledLabel
                                spacing: 5
                                Symbol { anchors.verticalCenter: parent.verticalCenter; name: modelData.symbol; size: 12; color: Palette.secondaryText }
                                Label { anchors.verticalCenter: parent.verticalCenter; text: modelData.title; font.pixelSize: 12; color: Palette.secondaryText }
                            }
                        }
                    }
                }
                Row {
                    objectName: "askActionsIcons"
                    visible: !actions.titled
                    spacing: 16
                    Repeater {
                        model: actions.items
                        delegate: AbstractButton {
                            required property var modelData
                            required property int index
                            objectName: "askIconAction" + index
                            implicitWidth: 28; implicitHeight: 28
                            Accessible.name: modelData.title
                            ToolTip.visible: hovered
                            ToolTip.text: modelData.tip
                            onClicked: actions.run(index)
                            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                            background: Item {}
                            contentItem: Item {
                                Symbol { anchors.centerIn: parent; name: modelData.symbol; size: 12; color: Palette.secondaryText }
                            }
                        }
                    }
                }
            }
        }
    }
}
