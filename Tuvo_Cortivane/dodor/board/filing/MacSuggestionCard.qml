import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One filing suggestion: the note, the suggested project with how sure the match is, why, File and Skip.
Rectangle {
    id: card
    property string entryTitle
    property string projectName
    property string reason
    property real confidence: 0
    property bool isFiling: false
    signal file()
    signal skip()
    readonly property MacSuggestionCardState cardState: MacSuggestionCardState { confidence: card.confidence }
    readonly property color pillColor: cardState.confidenceColor === "green" ? Palette.success
                                     : cardState.confidenceColor === "brand" ? Palette.brand : Palette.warning
    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.04)
    border.width: 0.5
    border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.09)

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 9
        Text {
            objectName: "suggestionTitle"
            Layout.fillWidth: true
            text: card.entryTitle
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Palette.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        RowLayout {
            spacing: 7
            Layout.fillWidth: true
            Symbol { name: "arrow.turn.down.right"; size: 11; color: Palette.tertiaryText }
            Text {
                text: card.projectName
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Palette.accent
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.maximumWidth: column.width - 120
            }
            Rectangle {
                objectName: "confidencePill"
                implicitWidth: pillText.implicitWidth + 10
                implicitHeight: pillText.implicitHeight + 4
                radius: height / 2
                color: Qt.rgba(card.pillColor.r, card.pillColor.g, card.pillColor.b, 0.16)
                Text {
                    id: pillText
                    anchors.centerIn: parent
                    text: card.cardState.confidenceWord
                    font.pixelSize: 9
                    font.bold: true
                    color: card.pillColor
                }
            }
            Item { Layout.fillWidth: true }
        }
        Text {
            visible: card.reason.length > 0
            Layout.fillWidth: true
            text: card.reason
            font.pixelSize: 12
            color: Palette.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.topMargin: 2
            ProminentButton {
                objectName: "suggestionFile"
                Layout.fillWidth: true
                enabled: !card.isFiling
                highlighted: true
                palette.button: Palette.brand
                contentItem: Row {
                    spacing: 5
                    SmallSpinner { visible: card.isFiling; running: card.isFiling; width: 14; height: 14 }
                    Symbol { visible: !card.isFiling; name: "checkmark"; size: 13; color: Palette.onFill; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: "File here"; color: Palette.onFill; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
                }
                onClicked: card.file()
            }
            Button {
                objectName: "suggestionSkip"
                text: "Skip"
                enabled: !card.isFiling
                onClicked: card.skip()
            }
        }
    }
}
