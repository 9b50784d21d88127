import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Meetings
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.Recorder

// The full companion: the meeting's title, dot and time, its controls and audio warning, the typed notes,
// the attachments and the last refusal. The recording, notes and attachments belong to the coordinator and
// the session; this view holds only what is open, typed in the link field and focused.
Item {
    id: panel
    objectName: "meetingCompanionPanel"

    required property MeetingCompanionPanelState panelState
    required property MeetingCompanionSession session
    property real panelHeight: 520

    readonly property color secondary: Palette.secondaryText
    readonly property color tertiary: Palette.secondaryText
    readonly property color red: Palette.destructive
    readonly property color orange: Palette.warning
    readonly property color brand: Palette.brand

    property bool showLinkField: false
    property bool confirmDiscard: false

    signal editorFocusChanged(bool focused)
    signal collapseRequested()
    signal dragEnded()
    signal closeRequested()

    width: 360
    height: panelHeight

    function primaryTint(opacity) {
        return Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, opacity)
    }
    function toggleLinkRow() {
        if (!showLinkField)
            panelState.offerLinkField(linkField.text)
        showLinkField = !showLinkField
        if (showLinkField)
            linkField.forceActiveFocus()
        else
            linkField.focus = false
    }
    Connections {
        target: panel.panelState
        // The clipboard's link, unless the row closed or the field was typed in meanwhile.
        function onLinkFieldOffered(current, text) {
            if (panel.showLinkField && linkField.text === current)
                linkField.text = text
        }
    }
    function submitLink() {
        panelState.submitLink(linkField.text)
        linkField.text = ""
        linkField.focus = false
        showLinkField = false
    }

    GlassCard {
        anchors.fill: parent
        cornerRadius: 16
    }
    // Behind the content: dragging any part that no control takes moves the window.
    PanelDragHandle {
        objectName: "panelDragHandle"
        anchors.fill: parent
        onDragEnded: panel.dragEnded()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            objectName: "companionHeader"
            spacing: 8
            Layout.fillWidth: true

            Rectangle {
                objectName: "companionDot"
                width: 8
                height: 8
                radius: 4
                color: panel.panelState.dotRed ? panel.red : panel.secondary
            }
            Label {
                objectName: "companionTitle"
                text: panel.panelState.title
                font.pixelSize: 13
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
                Layout.minimumWidth: 0
            }
            Item { Layout.minimumWidth: 8; Layout.preferredWidth: 8 }
            Label {
                objectName: "companionElapsed"
                text: panel.panelState.elapsedText
                font.pixelSize: 12
                font.weight: Font.Medium
                font.family: "monospace"
                color: panel.secondary
            }
            AbstractButton {
                id: moreButton
                objectName: "companionMore"
                implicitWidth: 22
                implicitHeight: 18
                focusPolicy: Qt.NoFocus
                contentItem: Item { Symbol { anchors.centerIn: parent; name: "ellipsis"; size: 13; color: panel.secondary } }
                onClicked: moreMenu.popup(moreButton, 0, moreButton.height)

                Menu {
                    id: moreMenu
                    objectName: "companionMoreMenu"
                    AppMenuItem {
                        checkable: true
                        objectName: "companionOpensAutomatically"
                        text: qsTr("Open automatically for meetings")
                        checked: panel.panelState.opensAutomatically
                        onToggled: panel.panelState.opensAutomatically = checked
                    }
                    MenuSeparator {}
                    MenuItem {
                        objectName: "companionDiscardItem"
                        text: qsTr("Discard recording…")
                        enabled: panel.panelState.canDiscard
                        onTriggered: panel.confirmDiscard = true
                    }
                }
            }
            AbstractButton {
                objectName: "companionCollapse"
                implicitWidth: 18
                implicitHeight: 18
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: qsTr("Shrink to a small pill — the recording keeps going")
                contentItem: Item { Symbol { anchors.centerIn: parent; name: "arrow.down.right.and.arrow.up.left"; size: 12; color: panel.secondary } }
                onClicked: panel.collapseRequested()
            }
            AbstractButton {
                objectName: "companionClose"
                implicitWidth: 18
                implicitHeight: 18
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: qsTr("Hide the panel — the recording keeps going")
                contentItem: Item { Symbol { anchors.centerIn: parent; name: "xmark"; size: 12; color: panel.secondary } }
                onClicked: panel.closeRequested()
            }
        }

        RowLayout {
            objectName: "companionControls"
            spacing: 10
            Layout.fillWidth: true

            Label {
                objectName: "companionPausedText"
                visible: panel.panelState.paused
                text: qsTr("Paused")
                font.pixelSize: 12
                font.weight: Font.Medium
                color: panel.secondary
            }
            CaptureWaveBars {
                objectName: "companionWaveBars"
                visible: !panel.panelState.paused
                level: panel.panelState.level
                time: panel.panelState.time
                color: panel.red
                bars: 12
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                objectName: "companionPause"
                enabled: panel.panelState.controlsEnabled
                opacity: enabled ? 1 : 0.45
                focusPolicy: Qt.NoFocus
                leftPadding: 12
                rightPadding: 12
                topPadding: 6
                bottomPadding: 6
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: panel.panelState.pauseHelp
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: height / 2; visible: parent.visualFocus }
                background: Rectangle { radius: height / 2; color: panel.primaryTint(0.08) }
                contentItem: Row {
                    spacing: 5
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: panel.panelState.pauseSymbol; size: 12 }
                    Label { text: panel.panelState.pauseLabel; font.pixelSize: 12; font.weight: Font.Medium }
                }
                onClicked: panel.panelState.togglePause()
            }
            AbstractButton {
                objectName: "companionStop"
                enabled: panel.panelState.controlsEnabled
                opacity: enabled ? 1 : 0.45
                focusPolicy: Qt.NoFocus
                leftPadding: 12
                rightPadding: 12
                topPadding: 6
                bottomPadding: 6
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: height / 2; visible: parent.visualFocus }
                background: Rectangle { radius: height / 2; color: Palette.destructiveFill }
                contentItem: Row {
                    spacing: 5
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "stop.fill"; size: 12; color: Palette.onFill }
                    Label { text: panel.panelState.stopLabel; font.pixelSize: 12; font.weight: Font.DemiBold; color: Palette.onFill }
                }
                onClicked: panel.panelState.stop()
            }
        }

        RowLayout {
            objectName: "companionWarning"
            visible: panel.panelState.warning.length > 0
            spacing: 6
            Layout.fillWidth: true

            Symbol { name: "exclamationmark.triangle"; size: 13; color: panel.orange }
            Label {
                text: panel.panelState.warning
                font.pixelSize: 12
                color: panel.secondary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        Rectangle {
            objectName: "companionNotes"
            radius: 10
            color: panel.primaryTint(0.04)
            Layout.fillWidth: true
            Layout.fillHeight: true

            ScrollView {
                anchors.fill: parent

                TextArea {
                    id: notes
                    objectName: "companionNotesEditor"
                    // Tab goes on to the next control, as from every field of a form.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    // Plain text only: no part of the companion pastes pictures or markup.
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 13
                    padding: 6
                    background: null
                    Component.onCompleted: text = panel.panelState.initialNoteText
                    onTextChanged: panel.panelState.setNoteText(text)
                    onFocusChanged: panel.editorFocusChanged(focus)
                }
            }
            Label {
                objectName: "companionNotesPlaceholder"
                visible: notes.length === 0
                x: 10
                y: 14
                width: parent.width - 20
                text: qsTr("Type notes — they'll be woven into the summary")
                font.pixelSize: 13
                color: panel.tertiary
                wrapMode: Text.WordWrap
            }
        }

        ListView {
            objectName: "companionChips"
            visible: count > 0
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            interactive: contentWidth > width
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            model: panel.panelState.attachments
            delegate: CompanionAttachmentChip {
                required property var model
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                itemId: model.itemId
                kind: model.kind
                label: model.label
                help: model.help
                uploadState: model.uploadState
                readable: model.readable
                image: model.image
                hasPicture: model.hasPicture
                onRemoveRequested: panel.panelState.attachments.remove(itemId)
            }
        }

        ColumnLayout {
            spacing: 8
            Layout.fillWidth: true

            RowLayout {
                spacing: 10
                Layout.fillWidth: true

                CompanionAddButton {
                    objectName: "companionAddImage"
                    symbolName: "photo"
                    text: panel.panelState.imageCounter
                    onClicked: imagePicker.open()
                }
                CompanionAddButton {
                    objectName: "companionAddFile"
                    symbolName: "doc"
                    text: panel.panelState.fileCounter
                    onClicked: documentPicker.open()
                }
                CompanionAddButton {
                    objectName: "companionAddLink"
                    symbolName: "link"
                    text: panel.panelState.linkCounter
                    onClicked: panel.toggleLinkRow()
                }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                objectName: "companionLinkRow"
                visible: panel.showLinkField
                spacing: 6
                Layout.fillWidth: true

                TextField {
                    id: linkField
                    objectName: "companionLinkField"
                    placeholderText: "https://…"
                    font.pixelSize: 12
                    Layout.fillWidth: true
                    onAccepted: panel.submitLink()
                    onFocusChanged: panel.editorFocusChanged(focus || notes.focus)
                }
                Button {
                    objectName: "companionLinkAdd"
                    text: qsTr("Add")
                    font.pixelSize: 11
                    focusPolicy: Qt.NoFocus
                    onClicked: panel.submitLink()
                }
            }
        }

        Label {
            objectName: "companionError"
            visible: text.length > 0
            text: panel.panelState.lastActionError
            font.pixelSize: 11
            color: panel.orange
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }

    // Over everything: takes every drag, so the fields never receive a dropped file or text.
    CompanionDropArea {
        id: dropArea
        objectName: "companionDropArea"
        anchors.fill: parent
        session: panel.session

        Rectangle {
            objectName: "companionDropHighlight"
            anchors.fill: parent
            visible: dropArea.dropTargeted
            radius: 16
            color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.06)
            border.width: 2
            border.color: panel.brand

            Rectangle {
                anchors.centerIn: parent
                width: dropLabel.implicitWidth + 28
                height: dropLabel.implicitHeight + 16
                radius: height / 2
                color: Qt.rgba(Palette.window.r, Palette.window.g, Palette.window.b, 0.85)

                Row {
                    id: dropLabel
                    anchors.centerIn: parent
                    spacing: 6
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "paperclip"; size: 14; color: panel.brand }
                    Label { text: qsTr("Drop to attach"); font.pixelSize: 13; font.weight: Font.DemiBold; color: panel.brand }
                }
            }
        }
    }

    FileChooserRequest {
        id: imagePicker
        objectName: "companionImagePicker"
        title: qsTr("Attach images")
        mode: FileChooserRequest.OpenFiles
        nameFilters: [qsTr("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic *.heif *.tif *.tiff)")]
        onAccepted: (files) => panel.panelState.addPickedImages(files)
    }
    FileChooserRequest {
        id: documentPicker
        objectName: "companionDocumentPicker"
        title: qsTr("Attach documents")
        mode: FileChooserRequest.OpenFiles
        nameFilters: [qsTr("Documents (*.csv *.docx *.md *.pdf *.rtf *.txt)")]
        onAccepted: (files) => panel.panelState.addDocuments(files)
    }

    AlertWindow {
        id: discardAlert
        objectName: "companionDiscardAlert"
        // Over the companion only: the rest of the app stays usable.
        modality: Qt.WindowModal
        visible: panel.confirmDiscard
        symbolName: "exclamationmark.triangle.fill"
        heading: qsTr("Discard this recording?")
        message: qsTr("The audio, notes, and attachments from this meeting will be deleted.")
        onDismissed: panel.confirmDiscard = false

        Button {
            objectName: "companionDiscardConfirm"
            text: qsTr("Discard recording")
            palette.buttonText: panel.red
            onClicked: {
                panel.confirmDiscard = false
                panel.panelState.discard()
            }
        }
        ProminentButton {
            objectName: "companionDiscardKeep"
            text: qsTr("Keep recording")
            highlighted: true
            onClicked: panel.confirmDiscard = false
        }
    }
}
