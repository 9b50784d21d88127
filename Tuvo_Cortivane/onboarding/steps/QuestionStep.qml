import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One question of "About you": its options as rows, ticked when chosen; a row's click records it.
ColumnLayout {
    id: step
    objectName: "questionStep"
    property QtObject firstRunState
    // The question's catalogue position.
    property int questionIndex: 0

    spacing: 14

    QuestionStepState {
        id: questionState
        firstRunState: step.firstRunState
        questionIndex: step.questionIndex
    }

    ColumnLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        Layout.maximumWidth: 440
        Layout.fillHeight: true
        spacing: 14

        // The question and its subtitle in a column of their own: it grows with the lines they wrap to, so
        // a long question pushes the subtitle down rather than drawing over it; the options give way.
        Column {
            objectName: "questionHeading"
            Layout.fillWidth: true
            spacing: 14
            Label {
                objectName: "questionTitle"
                width: parent.width
                text: questionState.title
                font.pixelSize: 30
                font.weight: Font.DemiBold
                color: Palette.text
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "questionSubtitle"
                visible: questionState.subtitle.length > 0
                width: parent.width
                text: questionState.subtitle
                font.pixelSize: 15
                color: Palette.secondaryText
                wrapMode: Text.Wrap
            }
        }
        ScrollView {
            id: optionScroll
            objectName: "questionOptions"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOff
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            clip: true

            Column {
                id: optionColumn
                width: parent ? parent.width : 0
                spacing: 8
                // ↑/↓ (and Page Up/Down, Home/End) move the keyboard from option to option; Space or Return
                // chooses the one that holds it.
                Keys.onPressed: event => {
                    const row = ListKeyMove.rowIn(optionColumn, "questionOptionRow", event.key, event.modifiers, optionScroll.height)
                    if (!row)
                        return
                    event.accepted = true
                    row.forceActiveFocus(Qt.TabFocusReason)
                    ScrollIntoView.reveal(optionScroll.contentItem, row)
                }
                Repeater {
                    // Kept rows: the option that holds the keyboard keeps it when a choice redraws the ticks.
                    model: KeptRows { rows: questionState.options }
                    delegate: AbstractButton {
                        id: option
                        required property var modelData
                        required property int index
                        readonly property bool selected: modelData.selected
                        readonly property bool questionOptionRow: true
                        objectName: "questionOption-" + modelData.value
                        width: parent.width
                        implicitHeight: line.implicitHeight + 20
                        Accessible.name: modelData.text
                        Accessible.checked: selected
                        focusPolicy: Qt.StrongFocus
                        onClicked: questionState.choose(index)
                        Keys.onReturnPressed: questionState.choose(index)
                        Keys.onEnterPressed: questionState.choose(index)
                        background: Rectangle {
                            objectName: "questionOptionGround"
                            radius: 8
                            // The option that holds the keyboard wears the ring.
                            border.width: option.visualFocus ? 2 : 0
                            border.color: Palette.accent
                            color: option.selected
                                   ? Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.08)
                                   : Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.08)
                        }
                        contentItem: Item {}
                        RowLayout {
                            id: line
                            x: 10
                            y: 10
                            width: option.width - 20
                            spacing: 10
                            Symbol {
                                Layout.preferredWidth: 18
                                name: option.modelData.icon
                                size: 15
                                color: option.selected ? Palette.accent : Palette.secondaryText
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 1
                                Label {
                                    Layout.fillWidth: true
                                    text: option.modelData.text
                                    font.pixelSize: 13
                                    font.weight: Font.Medium
                                    color: Palette.text
                                    wrapMode: Text.Wrap
                                }
                                Label {
                                    visible: option.modelData.subtitle.length > 0
                                    Layout.fillWidth: true
                                    text: option.modelData.subtitle
                                    font.pixelSize: 11
                                    color: Palette.secondaryText
                                    wrapMode: Text.Wrap
                                }
                            }
                            Symbol {
                                objectName: "questionTick"
                                visible: option.selected
                                name: "checkmark.circle.fill"
                                size: 15
                                color: Palette.accent
                            }
                        }
                    }
                }
            }
        }
    }
}
