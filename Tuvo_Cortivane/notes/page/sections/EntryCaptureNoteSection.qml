import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Layouts

// "Your note": what the user typed beside a capture (never shown on a note shared with them).
ColumnLayout {
    id: section
    property var page
    readonly property string note: page ? (page.canEdit, NoteSectionRows.captureNote(page)) : ""
    visible: note.length > 0
    spacing: 6

    MacNoteSectionLabel { Layout.fillWidth: true; text: qsTr("Your note") }
    TextEdit {
        Layout.fillWidth: true
        text: section.note
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: 14
        color: Palette.text
    }
}
