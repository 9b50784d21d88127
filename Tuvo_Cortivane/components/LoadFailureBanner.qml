import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The line above a list or a record whose load failed: the sentence, and Retry beside it while
// `offersRetry` (a close button while `offersClose`). Shown only while there is a sentence; what was shown
// before stays under it.
Rectangle {
    id: banner
    property string text
    property bool offersRetry: true
    property bool offersClose: false
    property bool busy: false
    signal retry()
    signal close()

    visible: text.length > 0
    implicitHeight: visible ? row.implicitHeight + 12 : 0
    implicitWidth: row.implicitWidth + 20
    radius: 6
    color: Qt.rgba(Palette.destructive.r, Palette.destructive.g, Palette.destructive.b, 0.08)
    border.width: 1
    border.color: Qt.rgba(Palette.destructive.r, Palette.destructive.g, Palette.destructive.b, 0.25)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        // The sign sits on the sentence's first line, the two centred together beside Retry.
        RowLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 8

            Symbol {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: Math.max(0, Math.round((firstLine.height - size) / 2))
                name: "exclamationmark.triangle.fill"
                size: 12
                color: Palette.destructive
            }
            Label {
                id: sentence
                objectName: banner.objectName + "Text"
                Layout.fillWidth: true
                text: banner.text
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: Palette.text
            }
            FontMetrics {
                id: firstLine
                font: sentence.font
            }
        }
        TintedButton {
            objectName: banner.objectName + "Retry"
            Layout.alignment: Qt.AlignVCenter
            visible: banner.offersRetry
            enabled: !banner.busy
            busy: banner.busy
            text: qsTr("Retry")
            onClicked: banner.retry()
        }
        ToolButton {
            objectName: banner.objectName + "Close"
            Layout.alignment: Qt.AlignVCenter
            visible: banner.offersClose
            implicitWidth: 22
            implicitHeight: 22
            Accessible.name: qsTr("Close")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Close")
            onClicked: banner.close()
            contentItem: Item { Symbol { anchors.centerIn: parent; name: "xmark"; size: 10; color: Palette.secondaryText } }
        }
    }
}
