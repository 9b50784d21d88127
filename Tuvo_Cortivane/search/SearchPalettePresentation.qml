import TuvoCortivane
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

    implicitHeight: palette.height + 64

    SearchPaletteViewState {
        id: search
        onDismissRequested: presentation.dismiss()
        onOpenRequested: (entryId) => presentation.open(entryId)
    }

    // The palette's demonstration acts only under its launch switch.
    Component.onCompleted: {
        if (Qt.application.arguments.indexOf("--demo-search-palette") >= 0)
            UnbuiltFeatures.report("The search palette demonstration")
    }

    ClickOutsideMonitor {
        card: palette
        enabled: presentation.presented
        onOutside: presentation.dismiss()
    }

    onPresentedChanged: {
        if (presented) {
            search.query = ""
            field.forceActiveFocus()
        }
    }

    Rectangle {
        id: palette
        objectName: "searchPalette"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 64
        width: Math.min(560, presentation.width - 48)
        height: 420
        radius: 12
        color: Palette.window
        border.color: Palette.separator
        visible: opacity > 0
        opacity: presentation.presented ? 1 : 0
        scale: presentation.presented ? 1 : 0.98
        transformOrigin: Item.Top
        Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
        Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
        Keys.onEscapePressed: presentation.dismiss()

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
                    text: search.query
                    onTextEdited: search.query = text
                    onAccepted: search.openHighlighted()
                    Keys.onEscapePressed: presentation.dismiss()
                    Keys.onDownPressed: list.forceActiveFocus()
                }
                BusyIndicator {
                    visible: search.isSearching
                    running: visible
                    implicitWidth: 16
                    implicitHeight: 16
                }
                ToolButton {
                    objectName: "searchPaletteClose"
                    text: "esc"
                    font.pixelSize: 10
                    onClicked: presentation.dismiss()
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
                    visible: search.results.length > 0
                    clip: true
                    model: search.results
                    currentIndex: {
                        for (let i = 0; i < search.results.length; ++i) {
                            if (search.results[i].id === search.highlightedId)
                                return i
                        }
                        return -1
                    }
                    onCurrentIndexChanged: if (currentIndex >= 0) search.highlightedId = search.results[currentIndex].id
                    highlight: Rectangle { color: Palette.selection; radius: 6 }
                    highlightMoveDuration: 0
                    Keys.onReturnPressed: search.openHighlighted()
                    Keys.onEnterPressed: search.openHighlighted()
                    Keys.onEscapePressed: presentation.dismiss()
                    delegate: ItemDelegate {
                        id: hit
                        required property var modelData
                        width: ListView.view.width
                        background: null
                        onClicked: search.openResult(modelData.id)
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
                        name: search.emptyStateSymbol
                        size: 28
                        color: Palette.tertiaryText
                    }
                    Label {
                        objectName: "searchPaletteMessage"
                        Layout.alignment: Qt.AlignHCenter
                        text: search.emptyStateMessage
                        horizontalAlignment: Text.AlignHCenter
                        color: Palette.secondaryText
                    }
                }
            }
        }
    }
}
