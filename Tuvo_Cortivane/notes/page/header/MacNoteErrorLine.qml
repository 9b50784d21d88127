import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The note page's one red line for its latest problem; only the page's banner can be dismissed here.
// Empty (and no room taken) when there is nothing to say.
Item {
    id: root
    property var page: null
    property MacMeetingModel meeting: null
    readonly property MacNoteErrorLineState lineState: line

    MacNoteErrorLineState {
        id: line
        page: root.page
        meeting: root.meeting
    }

    visible: line.hasMessage
    implicitWidth: row.implicitWidth
    implicitHeight: visible ? row.implicitHeight : 0

    RowLayout {
        id: row
        width: root.width
        spacing: 6

        Symbol {
            name: "exclamationmark.circle"
            size: 14
            color: Palette.destructive
        }
        Label {
            objectName: "errorLineMessage"
            text: line.message
            textFormat: Text.PlainText
            color: Palette.destructive
            font.pixelSize: 13
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        LinkButton {
            objectName: "errorLineDismiss"
            visible: line.canDismiss
            text: qsTr("Dismiss")
            font.pixelSize: 13
            palette.buttonText: Palette.secondaryText
            onClicked: line.dismiss()
        }
    }
}
