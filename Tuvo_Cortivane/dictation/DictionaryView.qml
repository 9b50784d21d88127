import TuvoCortivane.Dictation
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The Dictionary tab: words dictation should spell the user's way, and replacements for mishearings.
Item {
    id: editor
    objectName: "dictionaryView"
    property DictionaryViewModel vm
    property string query
    // The two fields and the rows under the pointer; the entries themselves are the model's.
    property alias term: termField.text
    property alias replaceWith: replaceField.text
    readonly property bool termFocused: termField.activeFocus
    property var hoveredWord: null
    property var hoveredReplacement: null
    readonly property bool editable: vm !== null && vm.editable

    function add() {
        if (!vm || !vm.addEntry(term, replaceWith))
            return
        term = ""
        replaceWith = ""
        termField.forceActiveFocus()
    }
    // Entering a row takes the hover; leaving gives it up only if that row still holds it.
    function enterWord(word) { hoveredWord = word }
    function leaveWord(word) { if (hoveredWord === word) hoveredWord = null }
    function enterReplacement(from, to) { hoveredReplacement = { from: from, to: to } }
    function leaveReplacement(from, to) {
        if (hoveredReplacement && hoveredReplacement.from === from && hoveredReplacement.to === to)
            hoveredReplacement = null
    }

    onVisibleChanged: if (visible && vm) vm.startLoad()
    Component.onCompleted: if (visible && vm) vm.startLoad()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    id: termField
                    objectName: "dictionaryTermField"
                    Layout.fillWidth: true
                    placeholderText: "Word or name"
                    // Until the lists have loaded an edit would be overwritten by them.
                    enabled: editor.editable
                    onAccepted: editor.add()
                }
                Symbol {
                    name: "arrow.right"
                    size: 12
                    color: Palette.tertiaryText
                }
                TextField {
                    id: replaceField
                    objectName: "dictionaryReplaceField"
                    Layout.fillWidth: true
                    placeholderText: "Replace with (optional)"
                    enabled: editor.editable
                    onAccepted: editor.add()
                }
                Button {
                    objectName: "dictionaryAddButton"
                    text: "Add"
                    enabled: editor.editable && editor.vm.canAdd(editor.term)
                    onClicked: editor.add()
                }
                Item {
                    objectName: "dictionarySaveIndicator"
                    readonly property string state: editor.vm ? editor.vm.saveStateName : "idle"
                    implicitWidth: 16
                    implicitHeight: 16
                    SmallSpinner {
                        objectName: "dictionarySaving"
                        anchors.fill: parent
                        visible: parent.state === "saving"
                    }
                    Symbol {
                        anchors.centerIn: parent
                        visible: parent.state === "saved"
                        name: "checkmark.circle.fill"
                        color: Palette.success
                    }
                    Symbol {
                        id: saveError
                        objectName: "dictionarySaveError"
                        anchors.centerIn: parent
                        visible: parent.state === "error"
                        name: "exclamationmark.triangle.fill"
                        color: Palette.warning
                        readonly property string tooltipText: editor.vm ? editor.vm.saveStateMessage : ""
                        HoverHandler { id: errorHover }
                        ToolTip.visible: errorHover.hovered
                        ToolTip.text: tooltipText
                    }
                }
            }
            Label {
                objectName: "dictionaryHint"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pixelSize: 11
                readonly property bool refused: editor.vm && editor.vm.inputError.length > 0
                color: refused ? Palette.warning : Palette.secondaryText
                text: refused ? editor.vm.inputError
                              : "Leave the second field empty to add a word. Fill it to always rewrite a mishearing — \"tah vee\" → \"Tavi\"."
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Palette.separator
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "dictionaryEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                visible: !editor.vm || editor.vm.isEmpty
                spacing: 12
                Symbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: "character.book.closed"
                    size: 34
                    color: Palette.tertiaryText
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Teach dictation your words"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Palette.secondaryText
                    text: "Add names, brands, and jargon so they come out spelled right. Add a replacement when dictation keeps mishearing something — \"tah vee\" → \"Tavi\" rewrites it every time."
                }
            }

            Flickable {
                objectName: "dictionaryList"
                anchors.fill: parent
                anchors.margins: 12
                visible: editor.vm && !editor.vm.isEmpty
                clip: true
                contentHeight: lists.implicitHeight
                // Read the lists themselves too, so a change of either refilters.
                readonly property var replacements: {
                    if (!editor.vm)
                        return []
                    const held = editor.vm.replacementItems
                    return held.length > 0 ? editor.vm.filteredReplacementItems(editor.query) : []
                }
                readonly property var words: {
                    if (!editor.vm)
                        return []
                    const held = editor.vm.words
                    return held.length > 0 ? editor.vm.filteredWords(editor.query) : []
                }

                ColumnLayout {
                    id: lists
                    width: parent.width
                    spacing: 2
                    // The list keys move the keyboard from entry to entry.
                    Keys.onPressed: event => {
                        const row = ListKeyMove.rowIn(lists, "dictionaryRow", event.key, event.modifiers, dictionaryListHolder.height)
                        if (!row)
                            return
                        event.accepted = true
                        row.forceActiveFocus(Qt.TabFocusReason)
                        ScrollIntoView.reveal(dictionaryListHolder, row)
                    }
                    Label {
                        visible: dictionaryListHolder.replacements.length > 0
                        text: "Replacements"
                        leftPadding: 6
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Palette.secondaryText
                    }
                    Repeater {
                        model: KeptRows { rows: dictionaryListHolder.replacements }
                        EntryRow {
                            required property var modelData
                            required property int index
                            objectName: "dictionaryReplacement" + index
                            from: modelData.from
                            to: modelData.to
                            hovered: editor.hoveredReplacement !== null && editor.hoveredReplacement.from === modelData.from
                                     && editor.hoveredReplacement.to === modelData.to
                            onPointerEntered: editor.enterReplacement(modelData.from, modelData.to)
                            onPointerExited: editor.leaveReplacement(modelData.from, modelData.to)
                            onRemove: editor.vm.deleteReplacement(modelData.from, modelData.to)
                        }
                    }
                    Label {
                        Layout.topMargin: 8
                        visible: dictionaryListHolder.words.length > 0
                        text: "Words"
                        leftPadding: 6
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Palette.secondaryText
                    }
                    Repeater {
                        model: KeptRows { rows: dictionaryListHolder.words }
                        EntryRow {
                            required property string modelData
                            required property int index
                            objectName: "dictionaryWord" + index
                            from: modelData
                            hovered: editor.hoveredWord === modelData
                            onPointerEntered: editor.enterWord(modelData)
                            onPointerExited: editor.leaveWord(modelData)
                            onRemove: editor.vm.deleteWord(modelData)
                        }
                    }
                    Label {
                        objectName: "dictionaryNoMatch"
                        visible: dictionaryListHolder.replacements.length === 0 && dictionaryListHolder.words.length === 0
                        text: "No entries match “" + editor.query + "”"
                        color: Palette.secondaryText
                    }
                }
                id: dictionaryListHolder
            }
        }
    }

    component EntryRow: Item {
        id: entry
        property string from
        property string to
        property bool hovered
        signal remove()
        signal pointerEntered()
        signal pointerExited()
        Layout.fillWidth: true
        implicitHeight: 28
        readonly property bool dictionaryRow: true
        // A kept row handed another entry closes the menu opened for the entry it showed.
        onFromChanged: entryMenu.close()
        onToChanged: entryMenu.close()
        // The row's Delete shows under the pointer and while the row or its Delete holds the keyboard; Tab
        // reaches both, and Delete on the row removes it.
        readonly property bool showsDelete: hovered || activeFocus || deleteButton.activeFocus
        activeFocusOnTab: true
        Keys.onDeletePressed: if (editor.editable) entry.remove()
        // The entry that holds the keyboard is marked as a list's current row is.
        ListKeyRing {
            anchors.fill: parent
            radius: 4
            visible: entry.activeFocus
        }
        TapHandler {
            onTapped: entry.forceActiveFocus(Qt.MouseFocusReason)
        }
        HoverHandler {
            onHoveredChanged: hovered ? entry.pointerEntered() : entry.pointerExited()
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: entryMenu.make().popup()
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 2
            spacing: 8
            Label { text: entry.from }
            Symbol {
                visible: entry.to.length > 0
                name: "arrow.right"
                size: 11
                color: Palette.tertiaryText
            }
            Label {
                visible: entry.to.length > 0
                text: entry.to
                font.weight: Font.Medium
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                id: deleteButton
                objectName: entry.objectName + "Delete"
                implicitWidth: 22
                implicitHeight: 18
                opacity: entry.showsDelete ? 1 : 0
                // A hidden button takes no click and is not announced.
                enabled: entry.showsDelete && editor.editable
                Accessible.ignored: !entry.showsDelete
                ToolTip.visible: hovered
                ToolTip.text: "Delete"
                onClicked: entry.remove()
                Symbol {
                    anchors.centerIn: parent
                    name: "trash"
                    size: 11
                    color: Palette.secondaryText
                }
            }
        }
        OnDemandPopup {
            id: entryMenu
            sourceComponent: Menu {
                MenuItem {
                    text: "Delete"
                    enabled: editor.editable
                    onTriggered: entry.remove()
                }
            }
        }
    }
}
