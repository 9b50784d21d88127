import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Onboarding
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The four ways to talk to Tuvo, one column each with its keys and a button that tries it; a practice field
// for dictation opens inside. Draws nothing while the card is not to show.
Item {
    id: card
    objectName: "fourWaysCard"
    required property FourWaysCardViewState cardState
    readonly property color pink: Palette.brand
    // Four columns side by side need their ideal 200 px each; narrower, two by two.
    readonly property bool oneRow: content.width >= 4 * 200 + 3 * 12

    visible: cardState.shows
    implicitHeight: visible ? content.implicitHeight + 40 : 0

    Component.onCompleted: card.cardState.appear()

    Connections {
        target: card.cardState
        function onFocusTryField() { Qt.callLater(() => { if (tryLoader.item) tryLoader.item.takeFocus() }) }
    }

    CardSurface { anchors.fill: parent; cornerRadius: 14 }

    ColumnLayout {
        id: content
        x: 20
        y: 20
        width: card.width - 40
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            Label {
                text: card.cardState.title
                font.pixelSize: 19
                font.weight: Font.DemiBold
                font.family: "serif"
                color: Palette.text
            }
            Item { Layout.fillWidth: true }
            Row {
                spacing: 14
                Repeater {
                    model: [
                        { name: "fourWaysSettings", text: "Settings",
                          help: card.cardState.runsCommands ? "See the commands for all four" : "Change the shortcuts for all four" },
                        { name: "fourWaysHide", text: "Hide",
                          help: card.cardState.runsCommands ? "Hide this card. Every command stays under Settings, Help."
                                                            : "Hide this card. Every shortcut stays under Settings, Help." }
                    ]
                    delegate: AbstractButton {
                        required property var modelData
                        objectName: modelData.name
                        text: modelData.text
                        hoverEnabled: true
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                        ToolTip.text: modelData.help
                        ToolTip.visible: hovered
                        Accessible.name: text
                        contentItem: Label { text: parent.text; font.pixelSize: 11; color: Palette.secondaryText }
                        onClicked: modelData.name === "fourWaysSettings" ? card.cardState.openSettings() : card.cardState.hide()
                    }
                }
            }
        }

        GridLayout {
            objectName: "fourWaysColumns"
            Layout.fillWidth: true
            columns: card.oneRow ? 4 : 2
            columnSpacing: 12
            rowSpacing: 12

            Repeater {
                model: KeptRows { rows: card.cardState.rows }
                delegate: Rectangle {
                    id: column
                    required property var modelData
                    objectName: "fourWaysColumn-" + modelData.mode
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 200
                    Layout.alignment: Qt.AlignTop
                    // Plain positioners with widths given down from the column: a wrapping title or
                    // description has its height for this width on the first frame, so nothing below it
                    // is placed from a height measured at another width.
                    implicitHeight: columnContent.height + 8 + tryButton.implicitHeight + 24
                    radius: 10
                    color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b,
                                   modelData.done ? 0.04 : 0.07)

                    Column {
                        id: columnContent
                        x: 12
                        y: 12
                        width: column.width - 24
                        spacing: 8
                        // A way used is set apart by its badge and a quieter title, not by fading the words (a fade
                        // to three quarters left them under what reads).

                        Item {
                            objectName: "fourWaysHeading"
                            width: parent.width
                            height: Math.max(tile.height, titleLabel.height, doneBadge.visible ? doneBadge.height : 0)
                            Rectangle {
                                id: tile
                                anchors.verticalCenter: parent.verticalCenter
                                width: 28
                                height: 28
                                radius: 8
                                color: Qt.rgba(card.pink.r, card.pink.g, card.pink.b, 0.14)
                                Symbol { anchors.centerIn: parent; name: column.modelData.symbol; size: 15; color: Palette.readableOn(card.pink, tile.color, column.color) }
                            }
                            Label {
                                id: titleLabel
                                objectName: "fourWaysTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                x: tile.width + 8
                                width: parent.width - x - (doneBadge.visible ? doneBadge.width + 8 : 0)
                                text: column.modelData.title
                                wrapMode: Text.Wrap
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: column.modelData.done ? Palette.secondaryText : Palette.text
                            }
                            Row {
                                id: doneBadge
                                objectName: "fourWaysDone"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                visible: column.modelData.done
                                spacing: 3
                                Symbol { name: "checkmark.circle.fill"; size: 12; color: Palette.success; anchors.verticalCenter: parent.verticalCenter }
                                Label { text: "Done"; font.pixelSize: 11; color: Palette.success; anchors.verticalCenter: parent.verticalCenter }
                            }
                        }
                        Label {
                            objectName: "fourWaysDescription"
                            width: parent.width
                            text: column.modelData.description
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            color: Palette.secondaryText
                        }
                        Flow {
                            objectName: "fourWaysKeys"
                            width: parent.width
                            spacing: 6
                            Label {
                                height: keyCaps.height
                                verticalAlignment: Text.AlignVCenter
                                visible: column.modelData.prefix.length > 0
                                text: column.modelData.prefix
                                font.pixelSize: 11
                                color: Palette.secondaryText
                            }
                            KeyCaps { id: keyCaps; parts: column.modelData.caps; size: "small" }
                        }
                    }
                    // At the foot of the column, level across a row of columns.
                    TintedButton {
                        id: tryButton
                        objectName: "fourWaysButton-" + column.modelData.mode
                        x: 12
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 12
                        text: column.modelData.buttonTitle
                        below: column.color
                        enabled: column.modelData.enabled
                        Accessible.description: column.modelData.title
                        onClicked: card.cardState.perform(column.modelData.mode)
                    }
                }
            }
        }

        Loader {
            id: tryLoader
            objectName: "fourWaysTryField"
            active: card.cardState.isTryFieldOpen
            visible: active
            Layout.fillWidth: true
            sourceComponent: RowLayout {
                spacing: 8
                readonly property bool tryFieldFocused: field.activeFocus
                function takeFocus() { field.forceActiveFocus() }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: Math.min(field.implicitHeight, 4 * field.font.pixelSize * 1.3 + 18)
                    radius: 9
                    color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.05)
                    border.width: 1
                    border.color: Qt.rgba(card.pink.r, card.pink.g, card.pink.b, parent.tryFieldFocused ? 0.5 : 0.15)
                    clip: true
                    TextArea {
                        id: field
                        objectName: "fourWaysTryText"
                        // Tab goes on to the next control, as from every field of a form.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        anchors.fill: parent
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 9
                        bottomPadding: 9
                        background: null
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 14
                        color: Palette.text
                        placeholderText: card.cardState.tryPlaceholder
                        placeholderTextColor: Palette.tertiaryText
                        text: card.cardState.tryText
                        onTextChanged: card.cardState.tryText = text
                    }
                }
                ToolButton {
                    objectName: "fourWaysTryClose"
                    flat: true
                    padding: 2
                    ToolTip.text: "Close"
                    ToolTip.visible: hovered
                    Accessible.name: "Close"
                    contentItem: Symbol { name: "xmark.circle.fill"; size: 17; color: Palette.secondaryText }
                    onClicked: card.cardState.closeTryField()
                }
            }
        }
    }
}
