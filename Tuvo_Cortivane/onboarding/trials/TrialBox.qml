import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Layouts

// The try-out box: what to say, where the result lands, and the live status line, split by hairlines. The
// caller gives each band as a component; it is laid out to the band's width.
Rectangle {
    id: box
    property Component prompt: null
    property Component content: null
    property Component status: null

    implicitWidth: 480
    implicitHeight: column.implicitHeight
    radius: 10
    color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.06)
    border.width: 1
    border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        Loader {
            objectName: "trialBoxPrompt"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            sourceComponent: box.prompt
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)
        }
        Loader {
            objectName: "trialBoxContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 14
            sourceComponent: box.content
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)
        }
        Loader {
            objectName: "trialBoxStatus"
            Layout.fillWidth: true
            Layout.minimumHeight: 40 - 16
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            sourceComponent: box.status
        }
    }
}
