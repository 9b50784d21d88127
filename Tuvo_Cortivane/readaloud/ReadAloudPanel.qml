// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane.ReadAloud
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The read-aloud card: its rows follow the coordinator's phase; while reading, the reader's progress,
// transport and the optional read-along text. A 34 px transparent band around the card holds its shadow. An
// AppWindow: its field, buttons and captions take the appearance's colours, not the style's light ones.
AppWindow {
    id: panel
    objectName: "readAloudPanel"

    required property ReadAloudCoordinator coordinator
    readonly property SpeechReader reader: coordinator.reader
    readonly property string phase: coordinator.phaseName
    readonly property int band: 34
    readonly property int cardWidth: 340
    // What the window measures for its content.
    readonly property size fittingSize: Qt.size(cardWidth + 2 * band, column.implicitHeight + 20 + 2 * band)
    readonly property bool showTranscript: texts.showTranscript

    title: qsTr("Read aloud")
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 500
    height: 80
    color: "transparent"

    ReadAloudPanelState { id: texts; coordinator: panel.coordinator }

    component CloseButton: ToolButton {
        objectName: "closeButton"
        implicitWidth: 18
        implicitHeight: 18
        padding: 0
        flat: true
        ToolTip.visible: hovered
        ToolTip.text: qsTr("Close")
        contentItem: Symbol { name: "xmark"; size: 12; color: Palette.tertiaryText }
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        background: null
        onClicked: panel.coordinator.close()
    }
    component Header: RowLayout {
        property string title
        spacing: 6
        Layout.fillWidth: true
        Symbol { name: "speaker.wave.2.fill"; size: 14; color: Palette.accent }
        Label { text: parent.title; font.pixelSize: 12; font.weight: Font.DemiBold; color: Palette.secondaryText }
        Item { Layout.fillWidth: true }
        CloseButton {}
    }
    component IconButton: ToolButton {
        property string symbol
        property string tip
        implicitWidth: 20
        implicitHeight: 20
        padding: 0
        flat: true
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        background: null
        ToolTip.visible: hovered
        ToolTip.text: tip
        contentItem: Symbol { name: parent.symbol; size: 14; color: Palette.secondaryText; opacity: parent.enabled ? 1 : 0.4 }
    }
    component ProgressRow: RowLayout {
        property string text
        spacing: 8
        Layout.fillWidth: true
        SmallSpinner { color: Palette.secondaryText }
        Label { text: parent.text; font.pixelSize: 11; color: Palette.secondaryText }
        Item { Layout.fillWidth: true }
    }
    component ModeControl: SegmentedControl {
        objectName: "modeControl"
        currentIndex: panel.coordinator.modeName === "summary" ? 1 : 0
        ToolTip.visible: modeHover.hovered
        ToolTip.text: qsTr("Read the text word for word, or a spoken summary of it")
        HoverHandler { id: modeHover }
        Repeater {
            model: [qsTr("As is"), qsTr("Summary")]
            SegmentButton {
                required property int index
                required property string modelData
                text: modelData
                width: implicitWidth
                font.pixelSize: 11
                topPadding: 4
                bottomPadding: 4
                onClicked: panel.coordinator.modeName = index === 1 ? "summary" : "asIs"
            }
        }
    }

    // The shadow: two soft layers under the card.
    Repeater {
        model: [{ "grow": 10, "dy": 7, "alpha": 0.10 }, { "grow": 4, "dy": 2, "alpha": 0.14 }]
        Rectangle {
            required property var modelData
            x: panel.band - modelData.grow
            y: panel.band - modelData.grow + modelData.dy
            width: card.width + 2 * modelData.grow
            height: card.height + 2 * modelData.grow
            radius: 14 + modelData.grow
            color: Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, modelData.alpha)
        }
    }

    GlassCard {
        id: card
        objectName: "readAloudCard"
        cornerRadius: 14
        x: panel.band
        y: panel.band
        width: panel.cardWidth
        height: column.implicitHeight + 20

        PanelDragHandle {
            objectName: "readAloudDragHandle"
            anchors.fill: parent
        }

        Shortcut {
            sequence: "Escape"
            onActivated: panel.coordinator.close()
        }

        ColumnLayout {
            id: column
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 8

            // Choosing.
            Header { visible: panel.phase === "choosing" || panel.phase === "failed"; title: qsTr("Read aloud") }
            RowLayout {
                objectName: "chooserRow"
                visible: panel.phase === "choosing"
                spacing: 8
                Layout.fillWidth: true
                Button {
                    objectName: "selectAreaButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("Select area")
                    icon.width: 0
                    font.pixelSize: 11
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Drag over any text on screen")
                    contentItem: RowLayout {
                        spacing: 4
                        Item { Layout.fillWidth: true }
                        Symbol { name: "rectangle.dashed"; size: 13; color: Palette.text }
                        Label { text: qsTr("Select area"); font.pixelSize: 11 }
                        Item { Layout.fillWidth: true }
                    }
                    onClicked: panel.coordinator.captureArea()
                }
                Button {
                    objectName: "pasteTextButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("Paste text")
                    font.pixelSize: 11
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Paste or type the text to read")
                    contentItem: RowLayout {
                        spacing: 4
                        Item { Layout.fillWidth: true }
                        Symbol { name: "doc.on.clipboard"; size: 13; color: Palette.text }
                        Label { text: qsTr("Paste text"); font.pixelSize: 11 }
                        Item { Layout.fillWidth: true }
                    }
                    onClicked: panel.coordinator.paste()
                }
            }
            ModeControl { visible: panel.phase === "choosing" }
            RowLayout {
                objectName: "shortcutHint"
                visible: panel.phase === "choosing" && panel.coordinator.openedFromToolbar
                         && panel.coordinator.shortcutText !== ""
                spacing: 4
                Label {
                    text: qsTr("Or press %1 with text selected.").arg(panel.coordinator.shortcutText)
                    font.pixelSize: 10
                    color: Palette.tertiaryText
                }
                // A button, so that Tab reaches it and Space opens the shortcut's settings as a click does.
                LinkButton {
                    objectName: "changeShortcutLink"
                    text: qsTr("Change…")
                    font.pixelSize: 10
                    horizontalPadding: 2
                    verticalPadding: 0
                    implicitHeight: implicitContentHeight + 4
                    palette.buttonText: Palette.accent
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    onClicked: panel.coordinator.openSettings()
                }
            }

            // Pasting.
            Header { visible: panel.phase === "pasting"; title: qsTr("Paste text") }
            Item {
                visible: panel.phase === "pasting"
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                // The editor has the keyboard as it appears: typing and Ctrl+V need no click first.
                onVisibleChanged: if (visible) draftEditor.forceActiveFocus()
                Component.onCompleted: if (visible) draftEditor.forceActiveFocus()
                ScrollView {
                    anchors.fill: parent
                    TextArea {
                        id: draftEditor
                        objectName: "draftEditor"
                        // Tab goes on to the next control, as from every field of a form.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        text: panel.coordinator.draft
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 13
                        background: null
                        focus: panel.phase === "pasting"
                        onTextChanged: if (text !== panel.coordinator.draft) panel.coordinator.draft = text
                        Keys.onPressed: (event) => {
                            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                    && (event.modifiers & Qt.ControlModifier)) {
                                event.accepted = true
                                if (readButton.enabled)
                                    panel.coordinator.readDraft()
                            }
                        }
                    }
                }
                Label {
                    objectName: "draftPlaceholder"
                    visible: panel.coordinator.draft === ""
                    x: 5 + draftEditor.leftPadding
                    y: 1 + draftEditor.topPadding
                    text: qsTr("Paste or type the text to read…")
                    font.pixelSize: 13
                    color: Palette.tertiaryText
                }
            }
            RowLayout {
                visible: panel.phase === "pasting"
                spacing: 8
                Layout.fillWidth: true
                ModeControl {}
                Item { Layout.fillWidth: true }
                ProminentButton {
                    id: readButton
                    objectName: "readButton"
                    text: qsTr("Read")
                    font.pixelSize: 11
                    enabled: panel.coordinator.draft.trim() !== ""
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Read (Ctrl+Return)")
                    onClicked: panel.coordinator.readDraft()
                }
            }

            // Recognising and summarising.
            Header { visible: panel.phase === "recognizing"; title: qsTr("Reading text…") }
            ProgressRow { visible: panel.phase === "recognizing"; text: qsTr("Finding the words in your selection.") }
            Header { visible: panel.phase === "summarizing"; title: qsTr("Summarizing…") }
            ProgressRow { visible: panel.phase === "summarizing"; text: qsTr("Reading the whole text first.") }

            // Failed.
            RowLayout {
                objectName: "failureRow"
                visible: panel.phase === "failed"
                spacing: 8
                Layout.fillWidth: true
                Symbol { name: "exclamationmark.triangle.fill"; size: 14; color: Palette.warning; Layout.alignment: Qt.AlignTop }
                Label {
                    objectName: "failureMessage"
                    text: panel.coordinator.failureMessage
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    Layout.fillWidth: true
                }
            }
            Button {
                objectName: "failureAction"
                visible: panel.phase === "failed" && panel.coordinator.failureActionName !== ""
                text: panel.coordinator.failureActionName === "screenRecordingSettings" ? qsTr("Open Settings")
                                                                                                     : qsTr("Select again")
                font.pixelSize: 11
                onClicked: panel.coordinator.runFailureAction()
            }

            // Reading.
            RowLayout {
                objectName: "statusRow"
                visible: panel.phase === "reading" && !panel.showTranscript
                spacing: 6
                Layout.fillWidth: true
                Label {
                    objectName: "statusText"
                    text: texts.statusText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignTop
                    Layout.fillWidth: true
                    Layout.preferredHeight: 36
                    Layout.alignment: Qt.AlignTop
                }
                CloseButton { Layout.alignment: Qt.AlignTop }
            }
            RowLayout {
                visible: panel.phase === "reading" && panel.showTranscript
                spacing: 6
                Layout.fillWidth: true
                // A long caption (the system voice's note) wraps rather than pushing the close button out.
                Label {
                    objectName: "transcriptCaption"
                    text: texts.progressCaption
                    font.pixelSize: 10
                    color: Palette.tertiaryText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                CloseButton { Layout.alignment: Qt.AlignTop }
            }
            ListView {
                id: transcript
                objectName: "transcript"
                visible: panel.phase === "reading" && panel.showTranscript
                Layout.fillWidth: true
                Layout.preferredHeight: 150
                clip: true
                spacing: 4
                topMargin: 2
                bottomMargin: 2
                model: panel.reader.units.length
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                highlightFollowsCurrentItem: false
                delegate: Rectangle {
                    required property int index
                    readonly property bool current: index === panel.reader.currentIndex
                    width: transcript.width
                    implicitHeight: rowText.implicitHeight + 8
                    height: implicitHeight
                    radius: 6
                    color: current ? Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.10) : "transparent"
                    Text {
                        id: rowText
                        x: 6
                        y: 4
                        width: parent.width - 12
                        wrapMode: Text.Wrap
                        textFormat: Text.StyledText
                        font.pixelSize: 13
                        color: parent.current ? Palette.text : Palette.secondaryText
                        // Only the current row follows the spoken word.
                        LiveDisplay.active: parent.current && panel.phase === "reading"
                        text: parent.current ? (panel.reader.unitProgress, texts.transcriptRowText(parent.index))
                                             : texts.transcriptRowText(parent.index)
                    }
                    MouseArea { anchors.fill: parent; onClicked: panel.reader.playFrom(parent.index) }
                }
                function centreCurrent(animated) {
                    const index = panel.reader.currentIndex
                    if (index < 0 || index >= count)
                        return
                    scrollAnimation.stop()
                    forceLayout()
                    const start = contentY
                    positionViewAtIndex(index, ListView.Center)
                    const end = contentY
                    if (!animated)
                        return
                    contentY = start
                    scrollAnimation.from = start
                    scrollAnimation.to = end
                    scrollAnimation.start()
                }
                NumberAnimation { id: scrollAnimation; target: transcript; property: "contentY"; duration: 250; easing.type: Easing.InOutQuad }
                onVisibleChanged: if (visible) Qt.callLater(centreCurrent, false)
                onHeightChanged: if (visible) Qt.callLater(centreCurrent, false)
                Connections {
                    target: panel.reader
                    function onCurrentIndexChanged() { if (transcript.visible) transcript.centreCurrent(true) }
                }
            }
            ProgressBar {
                objectName: "readingProgress"
                LiveDisplay.active: visible && !panel.reader.isPaused
                visible: panel.phase === "reading"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: panel.reader.progress
                implicitHeight: 4
            }
            RowLayout {
                objectName: "controlsRow"
                visible: panel.phase === "reading"
                spacing: 8
                Layout.fillWidth: true
                IconButton {
                    objectName: "backButton"
                    symbol: "backward.fill"
                    tip: qsTr("Back")
                    enabled: panel.reader.currentIndex !== 0
                    onClicked: if (panel.reader.isActive) panel.reader.jump(Math.max(panel.reader.currentIndex - 1, 0))
                }
                ToolButton {
                    objectName: "playPauseButton"
                    implicitWidth: 26
                    implicitHeight: 26
                    padding: 0
                    flat: true
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                    background: null
                    ToolTip.visible: hovered
                    ToolTip.text: panel.reader.isFinished ? qsTr("Read again") : panel.reader.isPaused ? qsTr("Resume") : qsTr("Pause")
                    contentItem: Item {
                        SmallSpinner { anchors.centerIn: parent; visible: panel.reader.isBuffering; color: Palette.brand }
                        Symbol {
                            anchors.centerIn: parent
                            visible: !panel.reader.isBuffering
                            size: 26
                            color: Palette.accent
                            name: panel.reader.isFinished ? "arrow.counterclockwise.circle.fill"
                                                          : panel.reader.isPaused ? "play.circle.fill" : "pause.circle.fill"
                        }
                    }
                    onClicked: panel.reader.togglePause()
                }
                IconButton {
                    objectName: "forwardButton"
                    symbol: "forward.fill"
                    tip: qsTr("Forward")
                    enabled: panel.reader.currentIndex + 1 < panel.reader.units.length
                    onClicked: panel.reader.next()
                }
                Item { visible: panel.showTranscript; Layout.fillWidth: true }
                // Takes the row's free width and wraps there, so a long caption (the system voice's note)
                // makes the card taller instead of pushing the buttons out of it.
                Label {
                    objectName: "progressCaption"
                    visible: !panel.showTranscript
                    text: texts.progressCaption
                    font.pixelSize: 10
                    color: Palette.tertiaryText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignRight
                    Layout.fillWidth: true
                }
                ToolButton {
                    objectName: "transcriptToggle"
                    implicitWidth: 20
                    implicitHeight: 20
                    padding: 0
                    flat: true
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                    background: null
                    ToolTip.visible: hovered
                    ToolTip.text: panel.showTranscript ? qsTr("Hide the text") : qsTr("Read along with the text")
                    contentItem: Symbol { name: "text.alignleft"; size: 13; color: panel.showTranscript ? Palette.accent : Palette.secondaryText }
                    onClicked: texts.toggleTranscript()
                }
                ToolButton {
                    objectName: "speedButton"
                    padding: 0
                    flat: true
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Speed — click to cycle")
                    contentItem: Label {
                        text: texts.speedLabel
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        leftPadding: 7
                        rightPadding: 7
                        topPadding: 3
                        bottomPadding: 3
                    }
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: height / 2; visible: parent.visualFocus }
                    background: Rectangle { radius: height / 2; color: Palette.fill }
                    onClicked: panel.reader.cycleSpeed()
                }
            }
        }
    }
}
