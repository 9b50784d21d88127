import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Today's focus: the brief's priorities by rank with "Not today", its drift warnings, the drafted focus to
// confirm, and a way to generate a missing brief. Collapsed, only the header and the banner show.
Item {
    id: card
    objectName: "focusBriefCard"
    required property FocusBriefCardState cardState
    readonly property color pink: Palette.brand

    implicitHeight: content.implicitHeight + 36

    Component.onCompleted: card.cardState.appear()

    CardSurface { anchors.fill: parent; cornerRadius: 14 }

    ColumnLayout {
        id: content
        x: 18
        y: 18
        width: card.width - 36
        spacing: 12

        RowLayout {
            objectName: "focusBriefHeader"
            Layout.fillWidth: true
            spacing: 8
            Symbol { name: "sun.max.fill"; size: 18; color: Palette.accent }
            Label {
                text: "Today's Focus"
                font.pixelSize: 19
                font.weight: Font.DemiBold
                font.family: "serif"
                color: Palette.text
            }
            SmallSpinner {
                objectName: "focusBriefSpinner"
                visible: card.cardState.isLoading || card.cardState.isRegenerating
                color: Palette.secondaryText
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "focusBriefRegenerate"
                visible: card.cardState.hasBrief
                enabled: !card.cardState.isRegenerating
                flat: true
                padding: 2
                ToolTip.text: "Regenerate today's brief"
                ToolTip.visible: hovered
                Accessible.name: "Regenerate today's brief"
                contentItem: Symbol { name: "arrow.clockwise"; size: 16; color: Palette.secondaryText }
                onClicked: card.cardState.regenerate()
            }
            ToolButton {
                objectName: "focusBriefChevron"
                flat: true
                padding: 2
                Accessible.name: card.cardState.expanded ? "Collapse" : "Expand"
                contentItem: Symbol {
                    name: card.cardState.expanded ? "chevron.down" : "chevron.right"
                    size: 14
                    color: Palette.secondaryText
                }
                onClicked: card.cardState.expanded = !card.cardState.expanded
            }
        }

        Rectangle {
            objectName: "focusBriefBanner"
            visible: card.cardState.showsBanner
            Layout.fillWidth: true
            implicitHeight: banner.implicitHeight + 20
            radius: 10
            color: Qt.rgba(card.pink.r, card.pink.g, card.pink.b, 0.08)
            RowLayout {
                id: banner
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 10
                Symbol { name: "target"; size: 16; color: Palette.accent }
                Label {
                    Layout.fillWidth: true
                    text: "Tuvo drafted your current ventures and goals from recent entries. Is this your focus?"
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    color: Palette.text
                }
                TintedButton {
                    objectName: "focusBriefConfirm"
                    text: "Confirm"
                    onClicked: card.cardState.confirm()
                }
            }
        }

        Item {
            objectName: "focusBriefBody"
            visible: card.cardState.expanded
            Layout.fillWidth: true
            implicitHeight: bodyLoader.item ? bodyLoader.item.implicitHeight : 0
            Loader {
                id: bodyLoader
                width: parent.width
                sourceComponent: {
                    switch (card.cardState.body) {
                    case "loading": return loadingBody
                    case "noBrief":
                    case "stale": return missingBody
                    case "priorities": return prioritiesBody
                    default: return allDoneBody
                    }
                }
            }
        }
    }

    Component {
        id: loadingBody
        RowLayout {
            objectName: "focusBriefLoading"
            spacing: 8
            SmallSpinner { color: Palette.secondaryText }
            Label { text: "Loading your brief…"; font.pixelSize: 11; color: Palette.secondaryText }
            Item { Layout.fillWidth: true }
        }
    }

    Component {
        id: missingBody
        RowLayout {
            objectName: "focusBriefMissing"
            spacing: 10
            Label {
                objectName: "focusBriefMissingText"
                Layout.fillWidth: true
                text: card.cardState.missingText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Palette.secondaryText
            }
            TintedButton {
                objectName: "focusBriefGenerate"
                text: "Generate today's brief"
                busy: card.cardState.isRegenerating
                enabled: !card.cardState.isRegenerating
                onClicked: card.cardState.regenerate()
            }
        }
    }

    Component {
        id: prioritiesBody
        ColumnLayout {
            objectName: "focusBriefPriorities"
            spacing: 10
            Repeater {
                model: KeptRows { rows: card.cardState.priorities }
                // Placed by hand: a wrapping line inside nested layouts makes them measure each other in turn.
                delegate: Item {
                    id: priority
                    required property var modelData
                    objectName: "focusPriority-" + modelData.id
                    Layout.fillWidth: true
                    implicitHeight: Math.max(18, texts.implicitHeight, dismiss.implicitHeight)
                    Rectangle {
                        width: 18
                        height: 18
                        radius: 9
                        color: Qt.rgba(card.pink.r, card.pink.g, card.pink.b, 0.15)
                        Label {
                            anchors.centerIn: parent
                            text: String(priority.modelData.rank)
                            font.pixelSize: 11
                            font.weight: Font.Bold
                            color: card.pink
                        }
                    }
                    Column {
                        id: texts
                        x: 28
                        width: Math.max(0, priority.width - x - 10 - dismiss.width)
                        spacing: 2
                        Row {
                            spacing: 6
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, texts.width - (venture.visible ? venture.width + 6 : 0))
                                text: priority.modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: Palette.text
                            }
                            Label {
                                id: venture
                                objectName: "focusPriorityVenture"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: priority.modelData.venture.length > 0
                                text: priority.modelData.venture
                                textFormat: Text.PlainText
                                font.pixelSize: 10
                                font.weight: Font.DemiBold
                                color: Palette.secondaryText
                                leftPadding: 6
                                rightPadding: 6
                                topPadding: 2
                                bottomPadding: 2
                                background: Rectangle {
                                    radius: height / 2
                                    color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.12)
                                }
                            }
                        }
                        Label {
                            objectName: "focusPriorityWhy"
                            width: texts.width
                            visible: priority.modelData.why.length > 0
                            text: priority.modelData.why
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: 11
                            color: Palette.secondaryText
                        }
                    }
                    ToolButton {
                        id: dismiss
                        objectName: "focusPriorityDismiss"
                        anchors.right: parent.right
                        flat: true
                        padding: 2
                        ToolTip.text: "Not today"
                        ToolTip.visible: hovered
                        Accessible.name: "Not today"
                        contentItem: Symbol { name: "xmark"; size: 12; color: Palette.tertiaryText }
                        onClicked: card.cardState.dismiss(priority.modelData.id)
                    }
                }
            }
            ColumnLayout {
                objectName: "focusBriefDrift"
                visible: card.cardState.driftMessages.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 4
                Repeater {
                    model: KeptRows { rows: card.cardState.driftMessages }
                    delegate: RowLayout {
                        required property string modelData
                        Layout.fillWidth: true
                        spacing: 6
                        Symbol { Layout.alignment: Qt.AlignTop; name: "exclamationmark.circle"; size: 13; color: Palette.warning }
                        Label {
                            Layout.fillWidth: true
                            text: modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 11
                            color: Palette.secondaryText
                        }
                    }
                }
            }
        }
    }

    Component {
        id: allDoneBody
        Label {
            objectName: "focusBriefAllDone"
            text: "All of today's priorities are done or dismissed. 🎉"
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Palette.secondaryText
        }
    }
}
