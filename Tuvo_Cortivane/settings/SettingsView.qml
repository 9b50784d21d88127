import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Components

// The settings window's content: the account header and the category sidebar, fixed at 230 wide, beside
// the selected category's page. A page is made fresh each time its category is selected.
Item {
    id: root
    property SettingsViewState settingsState: SettingsViewState {}

    objectName: "settingsView"

    SettingsPageTable { id: pageTable }

    component CategoryTile: Rectangle {
        id: tile
        property string symbol
        property color tint
        width: 24
        height: 24
        radius: 6
        // The category's colour, deep enough for its white glyph.
        readonly property color fill: Palette.fillUnder(tint, Palette.onFill)
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.lighter(tile.fill, 1.1) }
            GradientStop { position: 1; color: tile.fill }
        }
        Symbol { anchors.centerIn: parent; name: tile.symbol; size: 14; color: Palette.onFill }
    }

    component RowBackground: Rectangle {
        property bool highlighted
        radius: 6
        // The palette's highlight, under its own words.
        color: highlighted ? Palette.highlight : "transparent"
    }

    SplitView {
        anchors.fill: parent
        orientation: Qt.Horizontal
        handle: Rectangle { implicitWidth: 1; color: palette.mid }

        Pane {
            id: sidebar
            objectName: "settingsSidebar"
            SplitView.preferredWidth: 230
            SplitView.minimumWidth: 230
            SplitView.maximumWidth: 230
            padding: 8
            background: Rectangle { color: palette.alternateBase }

            Flickable {
                id: sidebarList
                objectName: "settingsSidebarList"
                anchors.fill: parent
                contentHeight: sidebarColumn.implicitHeight
                clip: true
                // The list keys choose the category they move to, and the keyboard follows it.
                Keys.onPressed: event => {
                    const row = ListKeyMove.rowIn(sidebarColumn, "settingsCategoryRow", event.key, event.modifiers, height)
                    if (!row)
                        return
                    event.accepted = true
                    if (!row.highlighted)
                        row.clicked()
                    row.forceActiveFocus(Qt.TabFocusReason)
                    ScrollIntoView.reveal(sidebarList, row)
                }

                ColumnLayout {
                    id: sidebarColumn
                    width: parent.width
                    spacing: 2

                    ItemDelegate {
                        id: accountRow
                        objectName: "settingsRow_account"
                        readonly property bool settingsCategoryRow: true
                        readonly property bool selected: highlighted
                        // Tab reaches the categories, and a click leaves the keyboard on them.
                        focusPolicy: Qt.StrongFocus
                        Layout.fillWidth: true
                        highlighted: root.settingsState.selectedCategory === "account"
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                        background: RowBackground { highlighted: parent.highlighted }
                        topPadding: 4
                        bottomPadding: 4
                        onClicked: root.settingsState.storedCategory = "account"
                        contentItem: RowLayout {
                            spacing: 10
                            Rectangle {
                                Layout.preferredWidth: 36
                                Layout.preferredHeight: 36
                                radius: 18
                                // On the selected row's brand-coloured highlight the tint would hide the letter.
                                color: accountRow.highlighted ? Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, 0.18) : Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.06)
                                Label {
                                    objectName: "settingsAccountInitials"
                                    anchors.centerIn: parent
                                    text: root.settingsState.accountInitials
                                    color: accountRow.highlighted ? Palette.onHighlight : Palette.dark ? Palette.text : Palette.accent
                                    font.weight: Font.DemiBold
                                    font.pixelSize: 15
                                }
                            }
                            ColumnLayout {
                                spacing: 1
                                Layout.fillWidth: true
                                Label {
                                    objectName: "settingsAccountName"
                                    Layout.fillWidth: true
                                    text: root.settingsState.accountName
                                    color: accountRow.highlighted ? Palette.onHighlight : palette.windowText
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Label {
                                    objectName: "settingsAccountEmail"
                                    Layout.fillWidth: true
                                    text: root.settingsState.accountEmail
                                    font.pixelSize: 11
                                    // On the selected row's brand-coloured highlight a grey would not read.
                                    color: accountRow.highlighted ? Palette.onHighlight : Palette.secondaryText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                            }
                        }
                    }

                    Repeater {
                        model: KeptRows { rows: root.settingsState.sections }
                        delegate: ColumnLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                visible: modelData.heading !== ""
                                text: modelData.heading
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                color: Palette.tertiaryText
                                Layout.topMargin: 10
                                Layout.leftMargin: 8
                            }
                            Item { visible: modelData.heading === ""; Layout.preferredHeight: 10 }
                            Repeater {
                                model: KeptRows { rows: modelData.rows }
                                delegate: ItemDelegate {
                                    id: categoryRow
                                    required property var modelData
                                    objectName: "settingsRow_" + modelData.category
                                    readonly property bool settingsCategoryRow: true
                                    readonly property bool selected: highlighted
                                    focusPolicy: Qt.StrongFocus
                                    Layout.fillWidth: true
                                    topPadding: 4
                                    bottomPadding: 4
                                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                                    background: RowBackground { highlighted: parent.highlighted }
                                    highlighted: root.settingsState.selectedCategory === modelData.category
                                    onClicked: root.settingsState.storedCategory = modelData.category
                                    contentItem: RowLayout {
                                        spacing: 8
                                        CategoryTile { symbol: modelData.symbol; tint: modelData.tint }
                                        Label {
                                            text: modelData.label
                                            color: categoryRow.highlighted ? Palette.onHighlight : Palette.text
                                            Layout.fillWidth: true
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Loader {
            id: pageLoader
            objectName: "settingsPageLoader"
            SplitView.fillWidth: true
            SplitView.minimumWidth: 500
            sourceComponent: pageTable.page(root.settingsState.selectedCategory)
        }
    }
}
