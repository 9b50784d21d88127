import TuvoCortivane.Search
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The search palette over the top of the window while `presented`: a field, the notes that match and a
// hint or no-match line. Escape and the close button dismiss; opening a hit dismisses first.
Item {
    id: presentation
    objectName: "searchPalettePresentation"
    property bool presented: false
    // With a note id when the user opens a result.
    signal open(string entryId)
    signal dismiss()
    // Asks the host to set `presented`; only the launch demonstration does.
    signal presentRequested()
    // Given by tests; otherwise the palette's own over the note search.
    property SearchPaletteViewState search: SearchPaletteViewState {}
    property SearchPaletteDemo demo: SearchPaletteDemo { presented: presentation.presented }

    implicitHeight: paletteCard.height + 64

    Connections {
        target: presentation.search
        function onDismissRequested() { presentation.dismiss() }
        function onOpenRequested(entryId) { presentation.open(entryId) }
    }
    Connections {
        target: presentation.demo
        function onPresentRequested() { presentation.presentRequested() }
    }

    Component.onCompleted: presentation.demo.run()

    ClickOutsideMonitor {
        card: paletteCard
        enabled: presentation.presented
        onOutside: presentation.dismiss()
    }

    // What held the keyboard before the palette took it, given it back when the palette closes.
    property Item focusBefore: null

    function holdsKeyboard() {
        for (let at = Window.activeFocusItem; at; at = at.parent)
            if (at === paletteCard)
                return true
        return false
    }

    onPresentedChanged: {
        if (presented) {
            presentation.focusBefore = holdsKeyboard() ? null : Window.activeFocusItem
            presentation.search.query = ""
            // Shown at once, not when its fade first draws: an item not yet shown cannot take the keyboard.
            field.forceActiveFocus(Qt.ShortcutFocusReason)
        } else if (holdsKeyboard()) {
            if (presentation.focusBefore)
                presentation.focusBefore.forceActiveFocus(Qt.OtherFocusReason)
            else
                field.focus = false
            presentation.focusBefore = null
        }
    }

    // The card's shadow: soft layers under it, fading with it.
    Repeater {
        model: [{ "grow": 12, "dy": 10, "alpha": 0.025 }, { "grow": 7, "dy": 6, "alpha": 0.035 },
                { "grow": 3, "dy": 3, "alpha": 0.05 }]
        Rectangle {
            required property var modelData
            x: paletteCard.x - modelData.grow
            y: paletteCard.y - modelData.grow + modelData.dy
            width: paletteCard.width + 2 * modelData.grow
            height: paletteCard.height + 2 * modelData.grow
            radius: paletteCard.radius + modelData.grow
            color: Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, modelData.alpha)
            opacity: paletteCard.opacity
            visible: paletteCard.visible
        }
    }

    Rectangle {
        id: paletteCard
        objectName: "searchPalette"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 64
        width: Math.min(560, presentation.width - 48)
        height: 420
        radius: 12
        color: Palette.window
        border.color: Palette.separator
        visible: presentation.presented || opacity > 0
        opacity: presentation.presented ? 1 : 0
        scale: presentation.presented ? 1 : 0.98
        transformOrigin: Item.Top
        Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
        Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
        Keys.onEscapePressed: presentation.dismiss()

        // The card swallows what lands on its free parts: a press, a wheel turn or the pointer never reaches
        // the page under it. Its own field, buttons and hits lie above and take theirs first.
        MouseArea {
            objectName: "searchPaletteCardSurface"
            anchors.fill: parent
            enabled: presentation.presented
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 14
                spacing: 10
                Symbol { name: "magnifyingglass"; size: 16; color: Palette.secondaryText }
                TextField {
                    id: field
                    objectName: "searchPaletteField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Search everything you've ever captured…")
                    font.pixelSize: 17
                    background: null
                    text: presentation.search.query
                    onTextEdited: presentation.search.query = text
                    onAccepted: presentation.search.openHighlighted()
                    Keys.onEscapePressed: presentation.dismiss()
                    Keys.onDownPressed: list.forceActiveFocus()
                }
                SmallSpinner {
                    objectName: "searchPaletteSpinner"
                    visible: presentation.search.isSearching
                    running: visible
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                }
                ToolButton {
                    id: closeButton
                    objectName: "searchPaletteClose"
                    onClicked: presentation.dismiss()
                    contentItem: RowLayout {
                        spacing: 5
                        Symbol { name: "xmark"; size: 10; color: closeButton.hovered ? Palette.text : Palette.secondaryText }
                        Label {
                            text: "esc"
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: closeButton.hovered ? Palette.text : Palette.secondaryText
                        }
                    }
                    Accessible.name: qsTr("Close search")
                    ToolTip.visible: hovered
                    ToolTip.delay: AppToolTip.delay
                    ToolTip.text: qsTr("Close search (Esc)")
                }
            }

            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ListView {
                    id: list
                    objectName: "searchPaletteResults"
                    anchors.fill: parent
                    anchors.margins: 6
                    visible: presentation.search.resultCount > 0
                    clip: true
                    // The hits are read once per search; the highlight and the keys go by row, so that no key
                    // press turns the whole list into script objects again.
                    model: presentation.search.results
                    currentIndex: presentation.search.highlightedIndex
                    onCurrentIndexChanged: if (currentIndex >= 0) presentation.search.highlightedIndex = currentIndex
                    // Drawn as every list draws the row the keys move to, whether the field or the list holds them.
                    highlight: ListKeyRing { radius: 6 }
                    highlightMoveDuration: 0
                    keyNavigationEnabled: false
                    // Its hits take no keyboard of their own: Tab from the field reaches the list itself.
                    activeFocusOnTab: true
                    // The list keys move the highlight, as in every list of the app.
                    Keys.onPressed: event => {
                        const to = ListKeyMove.target(event.key, event.modifiers, currentIndex,
                                                      presentation.search.resultCount,
                                                      ListKeyMove.rowsPerPage(height, currentItem ? currentItem.height : 48))
                        if (to < 0)
                            return
                        event.accepted = true
                        // The hit is laid out in its place first and then highlighted: highlighted first, a hit
                        // far off (End) is made where the list guessed it and left out of view by the scroll.
                        positionViewAtIndex(to, ListView.Contain)
                        presentation.search.highlightedIndex = to
                        positionViewAtIndex(to, ListView.Contain)
                        keyedHit.follow()
                    }
                    // Hits settle their height only once their snippet is wrapped at the list's width, after the
                    // list placed them.
                    KeyedRowFollower {
                        id: keyedHit
                        view: list
                        row: list.currentItem
                        onPlaceRequested: list.positionViewAtIndex(list.currentIndex, ListView.Contain)
                    }
                    Keys.onReturnPressed: presentation.search.openHighlighted()
                    Keys.onEnterPressed: presentation.search.openHighlighted()
                    Keys.onEscapePressed: presentation.dismiss()
                    delegate: ItemDelegate {
                        id: hit
                        required property var modelData
                        width: ListView.view.width
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                        background: null
                        onClicked: presentation.search.openResult(modelData.id)
                        contentItem: RowLayout {
                            spacing: 10
                            Symbol {
                                Layout.alignment: Qt.AlignTop
                                Layout.preferredWidth: 20
                                name: hit.modelData.symbol
                                size: 14
                                color: Palette.secondaryText
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: hit.modelData.title
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: hit.modelData.snippet
                                    font.pixelSize: 11
                                    color: Palette.secondaryText
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                            }
                            Label {
                                Layout.alignment: Qt.AlignTop
                                Layout.leftMargin: 8
                                text: hit.modelData.date
                                font.pixelSize: 10
                                color: Palette.tertiaryText
                            }
                        }
                    }
                }

                ColumnLayout {
                    anchors.centerIn: parent
                    visible: !list.visible
                    spacing: 8
                    Symbol {
                        Layout.alignment: Qt.AlignHCenter
                        name: presentation.search.emptyStateSymbol
                        size: 28
                        color: Palette.tertiaryText
                    }
                    Label {
                        objectName: "searchPaletteMessage"
                        Layout.alignment: Qt.AlignHCenter
                        text: presentation.search.emptyStateMessage
                        horizontalAlignment: Text.AlignHCenter
                        color: Palette.secondaryText
                    }
                }
            }
        }
    }
}
