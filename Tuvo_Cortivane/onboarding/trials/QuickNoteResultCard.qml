import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A processed note in small: its title with the "NOTES" badge, the summary, and its first four tasks as
// empty checkboxes; a spinner while it is still processing.
Rectangle {
    id: card
    property string title
    property string summary
    property var tasks: []
    property bool processing: false

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: Palette.window
    border.width: 1
    border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SmallSpinner {
                objectName: "quickNoteResultSpinner"
                visible: card.processing
                color: Palette.text
            }
            Label {
                objectName: "quickNoteResultTitle"
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                text: card.title
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Palette.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                implicitWidth: badge.implicitWidth + 14
                implicitHeight: badge.implicitHeight + 4
                radius: height / 2
                color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.16)
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: "NOTES"
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: Palette.accent
                }
            }
            Item { Layout.fillWidth: true }
        }
        Label {
            objectName: "quickNoteResultSummary"
            Layout.fillWidth: true
            text: card.summary
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Palette.secondaryText
            wrapMode: Text.Wrap
        }
        Repeater {
            objectName: "quickNoteResultTasks"
            model: KeptRows { rows: (card.tasks || []).slice(0, 4) }
            delegate: RowLayout {
                required property string modelData
                Layout.fillWidth: true
                spacing: 8
                Rectangle {
                    implicitWidth: 12
                    implicitHeight: 12
                    radius: 3
                    color: "transparent"
                    border.width: 1.5
                    border.color: Palette.secondaryText
                }
                Label {
                    objectName: "quickNoteResultTask"
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Palette.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
