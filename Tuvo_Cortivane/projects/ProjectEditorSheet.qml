import TuvoCortivane.Projects
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Creating a project or editing one: icon, name, colour, description, keywords and visibility, and in edit
// mode a draft of description and keywords from the project's notes. The host starts the state again
// (`begin`) on every presentation.
Popup {
    id: sheet
    objectName: "projectEditorSheet"
    property ProjectEditorSheetState editor: ProjectEditorSheetState {}
    // Emitted however the sheet goes away.
    signal dismissed()
    signal saved(string projectId)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 460
    height: Math.min(editor.sheetHeight, parent ? parent.height - 20 : editor.sheetHeight)
    modal: true
    padding: 0
    // The sheet holds the keyboard from the moment it opens, so Escape cancels before any field is clicked.
    focus: true
    closePolicy: Popup.CloseOnEscape
    onClosed: dismissed()

    Connections {
        target: sheet.editor
        function onFocusNameRequested() { nameField.forceActiveFocus() }
        function onSaved(projectId) { sheet.saved(projectId) }
        function onDismissRequested() { sheet.close() }
    }

    background: Rectangle {
        color: Palette.window
        radius: 10
        border.color: Palette.separator
    }

    // The body scrolls; the save error and the buttons stay at the foot of the sheet whatever its height.
    contentItem: ColumnLayout {
        spacing: 0
        // Save is the default action: Return wherever a field does not take it itself.
        Keys.onReturnPressed: sheet.editor.save()
        Keys.onEnterPressed: sheet.editor.save()

        ScrollView {
            id: scroll
            objectName: "projectEditorBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            contentHeight: body.implicitHeight + 24 + 9
            // Shown whenever the body holds more than the sheet shows, so the rows under the buttons are found.
            readonly property bool overflows: contentHeight > height + 1
            ScrollBar.vertical.policy: overflows ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

            ColumnLayout {
                id: body
                x: 24
                y: 24
                width: scroll.availableWidth - 48
                spacing: 18

                RowLayout {
                    Layout.fillWidth: true
                    Symbol { name: sheet.editor.creates ? "folder.badge.plus" : "pencil"; size: 20; color: Palette.accent }
                    Label {
                        objectName: "projectEditorTitle"
                        text: sheet.editor.title
                        font.pixelSize: 22
                        font.bold: true
                        color: Palette.accent
                    }
                    Item { Layout.fillWidth: true }
                    AbstractButton {
                        objectName: "projectEditorClose"
                        implicitWidth: 22
                        implicitHeight: 22
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                        onClicked: sheet.close()
                        Accessible.name: qsTr("Close")
                        contentItem: Symbol { name: "xmark.circle.fill"; size: 18; color: Palette.secondaryText }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    Rectangle {
                        readonly property color tint: sheet.editor.selectedColor
                        implicitWidth: 72
                        implicitHeight: 72
                        radius: 36
                        color: Qt.rgba(tint.r, tint.g, tint.b, 0.18)
                        border.width: 1
                        border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)
                        SmallSpinner {
                            anchors.centerIn: parent
                            visible: sheet.editor.isGeneratingEmoji
                            running: visible
                            implicitWidth: 24
                            implicitHeight: 24
                        }
                        Label {
                            objectName: "projectEditorEmojiPreview"
                            anchors.centerIn: parent
                            visible: !sheet.editor.isGeneratingEmoji
                            text: sheet.editor.emoji
                            font.pixelSize: 38
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Label { text: qsTr("Icon"); font.pixelSize: 11; color: Palette.secondaryText }
                        RowLayout {
                            spacing: 8
                            TextField {
                                id: emojiField
                                objectName: "projectEditorEmojiField"
                                implicitWidth: 52
                                font.pixelSize: 18
                                horizontalAlignment: Text.AlignHCenter
                                placeholderText: "📁"
                                text: sheet.editor.emoji
                                onTextEdited: {
                                    sheet.editor.emoji = text
                                    if (text !== sheet.editor.emoji)
                                        text = sheet.editor.emoji
                                }
                            }
                            Button {
                                id: pickerButton
                                objectName: "projectEditorEmojiPicker"
                                text: qsTr("Emoji Picker…")
                                font.pixelSize: 12
                                onClicked: {
                                    emojiField.forceActiveFocus()
                                    emojiGrid.open()
                                }
                                Popup {
                                    id: emojiGrid
                                    objectName: "projectEditorEmojiGrid"
                                    // Open, it takes the keyboard; Tab past its last emoji leaves it, and it closes, so
                                    // no stop of the sheet is reached under it.
                                    focus: true
                                    onActiveFocusChanged: if (!activeFocus && opened) close()
                                    y: pickerButton.height + 4
                                    padding: 8
                                    contentItem: Grid {
                                        columns: 8
                                        spacing: 2
                                        Repeater {
                                            model: sheet.editor.pickerEmojis
                                            delegate: ToolButton {
                                                required property string modelData
                                                implicitWidth: 32
                                                implicitHeight: 32
                                                text: modelData
                                                font.pixelSize: 18
                                                onClicked: {
                                                    sheet.editor.emoji = modelData
                                                    emojiGrid.close()
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                        Label {
                            visible: sheet.editor.creates
                            text: qsTr("Auto-suggested from the title — or pick your own.")
                            font.pixelSize: 10
                            color: Palette.tertiaryText
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Label { text: qsTr("Project Name"); font.pixelSize: 11; color: Palette.secondaryText }
                    TextField {
                        id: nameField
                        objectName: "projectEditorName"
                        Layout.fillWidth: true
                        placeholderText: qsTr("e.g., Product Launch")
                        text: sheet.editor.name
                        onTextEdited: sheet.editor.name = text
                        onAccepted: sheet.editor.suggestEmojiFromTitle()
                        onActiveFocusChanged: if (!activeFocus) sheet.editor.suggestEmojiFromTitle()
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Label { text: qsTr("Color"); font.pixelSize: 11; color: Palette.secondaryText }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 10
                        Repeater {
                            id: swatches
                            model: sheet.editor.colorPalette
                            delegate: AbstractButton {
                                id: swatch
                                required property string modelData
                                required property int index
                                objectName: "projectEditorSwatch_" + modelData
                                implicitWidth: 26
                                implicitHeight: 26
                                onClicked: sheet.editor.selectedColor = modelData
                                // The arrows move along the colours as through a row of choices.
                                Keys.onLeftPressed: swatch.moveBy(-1)
                                Keys.onRightPressed: swatch.moveBy(1)
                                function moveBy(step) {
                                    const next = swatches.itemAt(Math.max(0, Math.min(swatches.count - 1, index + step)))
                                    if (next)
                                        next.forceActiveFocus(Qt.TabFocusReason)
                                }
                                ListKeyRing { anchors.fill: parent; anchors.margins: -3; radius: 16; visible: swatch.visualFocus }
                                ToolTip.visible: hovered
                                ToolTip.delay: AppToolTip.delay
                                ToolTip.text: modelData
                                contentItem: Rectangle {
                                    radius: 13
                                    color: modelData
                                    border.width: 2
                                    border.color: sheet.editor.selectedColor === modelData ? Palette.text : "transparent"
                                }
                            }
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Label { text: qsTr("Description (Optional)"); font.pixelSize: 11; color: Palette.secondaryText }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 72
                        radius: 6
                        color: Palette.surface
                        border.width: descriptionArea.activeFocus ? 2 : 1
                        border.color: descriptionArea.activeFocus ? Palette.accent : Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.3)
                        ScrollView {
                            anchors.fill: parent
                            anchors.margins: 4
                            TextArea {
                                id: descriptionArea
                                objectName: "projectEditorDescription"
                                wrapMode: TextEdit.Wrap
                                background: null
                                // A description is one paragraph: Tab goes on to the keywords and the buttons.
                                Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                                Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                                text: sheet.editor.description
                                onTextChanged: if (text !== sheet.editor.description) sheet.editor.description = text
                                placeholderText: qsTr("What is this project about?")
                                placeholderTextColor: Palette.tertiaryText
                            }
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        Label { text: qsTr("Keywords"); font.pixelSize: 11; color: Palette.secondaryText }
                        Item { Layout.fillWidth: true }
                        Label {
                            objectName: "projectEditorKeywordCounter"
                            text: sheet.editor.keywordCounter
                            font.pixelSize: 10
                            color: Palette.tertiaryText
                        }
                    }
                    Flow {
                        objectName: "projectEditorKeywords"
                        visible: sheet.editor.keywords.length > 0
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: sheet.editor.keywords
                            delegate: Rectangle {
                                required property string modelData
                                implicitWidth: chip.implicitWidth + 16
                                implicitHeight: chip.implicitHeight + 8
                                radius: height / 2
                                color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.12)
                                RowLayout {
                                    id: chip
                                    anchors.centerIn: parent
                                    spacing: 4
                                    Label { text: modelData; font.pixelSize: 11; color: Palette.text }
                                    AbstractButton {
                                        implicitWidth: 12
                                        implicitHeight: 12
                                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                                        onClicked: sheet.editor.removeKeyword(modelData)
                                        Accessible.name: qsTr("Remove")
                                        contentItem: Symbol { name: "xmark.circle.fill"; size: 10; color: Palette.secondaryText }
                                    }
                                }
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        TextField {
                            objectName: "projectEditorKeywordField"
                            Layout.fillWidth: true
                            placeholderText: qsTr("Add keyword")
                            font.pixelSize: 11
                            enabled: !sheet.editor.keywordsFull
                            text: sheet.editor.keywordInput
                            onTextEdited: sheet.editor.keywordInput = text
                            onAccepted: sheet.editor.addKeyword()
                        }
                        AbstractButton {
                            objectName: "projectEditorAddKeyword"
                            implicitWidth: 20
                            implicitHeight: 20
                            enabled: sheet.editor.canAddKeyword
                            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                            onClicked: sheet.editor.addKeyword()
                            Accessible.name: qsTr("Add keyword")
                            contentItem: Symbol {
                                name: "plus.circle.fill"
                                size: 16
                                color: sheet.editor.canAddKeyword ? Palette.accent : Palette.secondaryText
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppSwitch {
                        objectName: "projectEditorHidden"
                        checked: sheet.editor.isHidden
                        onToggled: sheet.editor.isHidden = checked
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: qsTr("Hide from main view"); font.pixelSize: 12; color: Palette.text }
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Entries and tasks only appear when this project is selected in the sidebar.")
                            font.pixelSize: 11
                            color: Palette.secondaryText
                            wrapMode: Text.Wrap
                        }
                    }
                }

                ColumnLayout {
                    objectName: "projectEditorSuggestion"
                    visible: !sheet.editor.creates
                    Layout.fillWidth: true
                    spacing: 6
                    AbstractButton {
                        objectName: "projectEditorSuggest"
                        Layout.fillWidth: true
                        enabled: !sheet.editor.isSuggesting
                        onClicked: sheet.editor.suggestFromEntries()
                        topPadding: 8
                        bottomPadding: 8
                        ToolTip.visible: hovered
                        ToolTip.delay: AppToolTip.delay
                        ToolTip.text: qsTr("AI drafts a description and keywords from the entries assigned to this project")
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 12; visible: parent.visualFocus }
                        background: Rectangle {
                            radius: 10
                            color: "transparent"
                            border.width: 1
                            border.color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.4)
                        }
                        contentItem: Item {
                            implicitHeight: suggestRow.implicitHeight
                            RowLayout {
                                id: suggestRow
                                anchors.centerIn: parent
                                spacing: 8
                                SmallSpinner {
                                    visible: sheet.editor.isSuggesting
                                    running: visible
                                    implicitWidth: 14
                                    implicitHeight: 14
                                }
                                Symbol { visible: !sheet.editor.isSuggesting; name: "sparkles"; size: 13; color: Palette.accent }
                                Label {
                                    text: sheet.editor.isSuggesting ? qsTr("Generating…") : qsTr("Suggest from my entries")
                                    font.pixelSize: 12
                                    color: Palette.accent
                                }
                            }
                        }
                    }
                    Label {
                        objectName: "projectEditorSuggestionMessage"
                        visible: text.length > 0
                        Layout.fillWidth: true
                        text: sheet.editor.suggestionMessage
                        font.pixelSize: 10
                        color: Palette.secondaryText
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: scroll.overflows ? Palette.separator : "transparent"
        }

        ColumnLayout {
            objectName: "projectEditorFooter"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            Layout.bottomMargin: 20
            spacing: 10

            Label {
                objectName: "projectEditorError"
                visible: text.length > 0
                Layout.fillWidth: true
                text: sheet.editor.saveError
                font.pixelSize: 11
                color: Palette.destructive
                wrapMode: Text.Wrap
            }

            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "projectEditorCancel"
                    text: qsTr("Cancel")
                    onClicked: sheet.close()
                }
                Item {
                    implicitWidth: Math.max(90, saveButton.implicitWidth)
                    implicitHeight: saveButton.implicitHeight
                    ProminentButton {
                        id: saveButton
                        objectName: "projectEditorSave"
                        anchors.fill: parent
                        visible: !sheet.editor.isSaving
                        text: sheet.editor.saveLabel
                        highlighted: true
                        enabled: sheet.editor.canSave && !sheet.editor.isSaving
                        onClicked: sheet.editor.save()
                    }
                    SmallSpinner {
                        anchors.centerIn: parent
                        visible: sheet.editor.isSaving
                        running: visible
                        implicitWidth: 22
                        implicitHeight: 22
                    }
                }
            }
        }
    }
}
