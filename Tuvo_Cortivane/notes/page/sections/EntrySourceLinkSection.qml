import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The web page or video a note was made from, and how fetching its content went.
ColumnLayout {
    id: section
    property var page
    readonly property var link: page ? (page.canEdit, NoteSectionRows.sourceLink(page)) : ({})
    visible: link.url !== undefined
    spacing: 6

    NoteLinkRow {
        symbol: section.link.symbol || "globe"
        title: section.link.title || ""
        detail: section.link.address || ""
        tooltip: qsTr("Open ") + (section.link.url || "")
        copyText: section.link.url || ""
        onClicked: NoteSectionRows.openLink(section.link.url)
    }
    RowLayout {
        visible: (section.link.statusKind || "").length > 0
        Layout.leftMargin: 2
        spacing: 6
        Symbol {
            Layout.alignment: Qt.AlignTop
            name: section.link.statusKind === "ok" ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
            size: 11
            color: section.link.statusKind === "ok" ? Palette.success : Palette.warning
        }
        Label {
            Layout.fillWidth: true
            text: section.link.statusText || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Palette.secondaryText
        }
    }
}
