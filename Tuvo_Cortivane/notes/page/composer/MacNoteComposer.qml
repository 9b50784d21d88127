import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The bar at the foot of a note page: the Ask pill and the record button at rest, the running take, the
// transcription, the text field and the add in progress, with one message line above. Everything it
// does goes through the page model's composer, which outlives the bar.
Item {
    id: root
    property var composer: null
    property var page: null

    readonly property string phase: composer ? composer.phase : "idle"
    property bool reduceMotion: ReduceMotion.reduceMotion

    implicitWidth: 720
    implicitHeight: column.implicitHeight

    Component.onCompleted: if (composer) composer.handleAppear()
    Component.onDestruction: if (composer) composer.handleDisappear()
    onVisibleChanged: if (composer) { if (visible) composer.handleAppear(); else composer.handleDisappear() }

    // Circle buttons: a symbol in white on a filled circle, the tip is its only text.
    component CircleButton: AbstractButton {
        id: circle
        property string symbol
        property color fill: Palette.brand
        property string tip
        implicitWidth: 38
        implicitHeight: 38
        opacity: enabled ? 1 : 0.4
        ToolTip.visible: hovered
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: tip
        Accessible.name: tip
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: width / 2; visible: parent.visualFocus }
        background: Rectangle {
            radius: width / 2
            color: circle.fill
        }
        contentItem: Item {
            Symbol {
                anchors.centerIn: parent
                name: circle.symbol
                size: 17
                color: Palette.onFill
            }
        }
        containmentMask: QtObject {
            function contains(point: point): bool {
                const dx = point.x - circle.width / 2
                const dy = point.y - circle.height / 2
                return dx * dx + dy * dy <= circle.width * circle.width / 4
            }
        }
    }

    // The spinner and a label in a glass capsule, with nothing beside it.
    component ProgressCapsule: Item {
        property alias text: progressLabel.text
        Layout.fillWidth: true
        implicitHeight: 38
        GlassCapsule { anchors.fill: parent }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 10
            SmallSpinner {
                width: 16
                height: 16
                color: Palette.secondaryText
            }
            Label {
                id: progressLabel
                objectName: "composerProgressLabel"
                color: Palette.secondaryText
                font.pixelSize: 14
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        id: column
        width: Math.min(root.width, 720)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6

        // The error wins over the result line.
        Item {
            objectName: "composerMessageLine"
            readonly property bool showsError: root.composer !== null && root.composer.hasError
            readonly property bool showsNotice: !showsError && root.page !== null && root.page.composerNotice !== ""
            visible: showsError || showsNotice
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: column.width
            implicitWidth: messageRow.implicitWidth + 28
            implicitHeight: messageRow.implicitHeight + (showsError ? 16 : 12)
            GlassCapsule { anchors.fill: parent }
            RowLayout {
                id: messageRow
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 6
                Symbol {
                    visible: parent.parent.showsError
                    name: "exclamationmark.circle"
                    size: 14
                    color: Palette.warning
                }
                Label {
                    objectName: "composerMessage"
                    text: parent.parent.showsError ? root.composer.errorText
                                                   : (root.page ? root.page.composerNotice : "")
                    color: Palette.secondaryText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Layout.maximumWidth: column.width - 140
                }
                Item {
                    visible: parent.parent.showsError
                    implicitWidth: 8
                }
                LinkButton {
                    objectName: "composerDismiss"
                    visible: parent.parent.showsError
                    text: qsTr("Dismiss")
                    font.pixelSize: 13
                    onClicked: root.composer.dismissError()
                }
            }
        }

        RowLayout {
            id: row
            objectName: "composerRow"
            spacing: 10
            Layout.fillWidth: true

            // idle: the Ask pill and, where the note can be continued, the record button.
            AbstractButton {
                objectName: "composerAskPill"
                visible: root.phase === "idle"
                Layout.fillWidth: true
                implicitHeight: 38
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: qsTr("Ask a question about this note. Asking never changes it.")
                Accessible.name: qsTr("Ask anything")
                onClicked: root.composer.openAsk()
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                background: GlassCapsule {}
                contentItem: Label {
                    leftPadding: 16
                    rightPadding: 16
                    text: qsTr("Ask anything")
                    color: Palette.secondaryText
                    font.pixelSize: 14
                    verticalAlignment: Text.AlignVCenter
                }
            }
            CircleButton {
                objectName: "composerRecord"
                visible: root.phase === "idle" && root.composer !== null && root.composer.canCompose
                symbol: "waveform"
                tip: qsTr("Record more into this note")
                onClicked: root.composer.startVoice()
            }

            // recording
            Item {
                objectName: "composerRecordingCapsule"
                visible: root.phase === "recording"
                Layout.fillWidth: true
                implicitHeight: 38
                GlassCapsule { anchors.fill: parent }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 10
                    Rectangle {
                        width: 8
                        height: 8
                        radius: 4
                        color: Palette.destructive
                    }
                    Label {
                        objectName: "composerRecordingText"
                        text: root.composer ? root.composer.recordingText : ""
                        font.pixelSize: 14
                        color: Palette.text
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    LinkButton {
                        objectName: "composerCancel"
                        text: qsTr("Cancel")
                        palette.buttonText: Palette.secondaryText
                        onClicked: root.composer.cancelVoice()
                    }
                }
            }
            CircleButton {
                objectName: "composerStop"
                visible: root.phase === "recording"
                symbol: "stop.fill"
                fill: Palette.destructive
                tip: qsTr("Stop recording")
                onClicked: root.composer.stopAndTranscribe()
            }

            // transcribing and saving
            ProgressCapsule {
                objectName: "composerTranscribing"
                visible: root.phase === "transcribing"
                text: qsTr("Transcribing…")
            }
            ProgressCapsule {
                objectName: "composerSaving"
                visible: root.phase === "saving"
                text: root.composer ? root.composer.savingLabel : ""
            }

            // composing: a field of 1 to 6 lines, then it scrolls.
            Item {
                objectName: "composerEditor"
                visible: root.phase === "composing"
                Layout.fillWidth: true
                implicitHeight: Math.max(38, Math.min(field.implicitHeight, 6 * field.font.pixelSize * 1.4 + 20))
                GlassCapsule { anchors.fill: parent; radius: Math.min(height / 2, 19) }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 6
                    ScrollView {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        TextArea {
                            id: field
                            objectName: "composerField"
                            // Tab goes on to the next control, as from every field of a form.
                            Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                            placeholderText: qsTr("Add to this note…")
                            text: root.composer ? root.composer.draft : ""
                            wrapMode: TextEdit.Wrap
                            topPadding: 10
                            bottomPadding: 10
                            leftPadding: 0
                            rightPadding: 0
                            font.pixelSize: 14
                            background: null
                            onTextChanged: if (root.composer && root.composer.draft !== text) root.composer.draft = text
                            onActiveFocusChanged: if (root.composer) root.composer.fieldFocused = activeFocus
                            // Escape is the field's (it discards the draft) before any window shortcut.
                            Keys.onShortcutOverride: (event) => { if (event.key === Qt.Key_Escape) event.accepted = true }
                            Keys.onPressed: (event) => {
                                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                        && !(event.modifiers & Qt.ShiftModifier)) {
                                    root.composer.send()
                                    event.accepted = true
                                } else if (event.key === Qt.Key_Escape) {
                                    root.composer.discard()
                                    event.accepted = true
                                }
                            }
                        }
                    }
                    AbstractButton {
                        objectName: "composerDiscard"
                        Layout.alignment: Qt.AlignBottom
                        Layout.bottomMargin: 10
                        implicitWidth: 18
                        implicitHeight: 18
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                        ToolTip.visible: hovered
                        ToolTip.delay: AppToolTip.delay
                        ToolTip.text: qsTr("Discard")
                        Accessible.name: qsTr("Discard")
                        onClicked: root.composer.discard()
                        contentItem: Symbol {
                            name: "xmark.circle.fill"
                            size: 16
                            color: Palette.secondaryText
                        }
                    }
                }
            }
            CircleButton {
                objectName: "composerSend"
                visible: root.phase === "composing"
                enabled: root.composer !== null && root.composer.canSend
                symbol: "arrow.up"
                tip: qsTr("Add to note")
                onClicked: root.composer.send()
            }
        }
    }

    // The field takes the focus when the composer asks for it.
    Connections {
        target: root.composer
        function onFieldFocusedChanged() {
            if (root.composer.fieldFocused && !field.activeFocus)
                field.forceActiveFocus()
            else if (!root.composer.fieldFocused && field.activeFocus)
                field.focus = false
        }
    }

    // Each phase change fades the row in, unless motion is reduced.
    onPhaseChanged: if (!reduceMotion) phaseFade.restart()
    NumberAnimation {
        id: phaseFade
        target: row
        property: "opacity"
        from: 0.4
        to: 1
        duration: 300
        easing.type: Easing.OutCubic
    }
}
