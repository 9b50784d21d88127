import TuvoCortivane.Notes
import TuvoCortivane.Components
import QtQuick
import QtQuick.Layouts

// The documents attached to a note; a click signs the stored file's address and opens it.
ColumnLayout {
    id: section
    property var page
    readonly property var rows: page ? (page.canEdit, NoteSectionRows.documents(page)) : ({})
    visible: rows.heading !== undefined
    spacing: 6

    MacNoteSectionLabel { objectName: "documentsHeading"; Layout.fillWidth: true; text: section.rows.heading || "" }
    Repeater {
        model: KeptRows { rows: section.rows.rows || [] }
        delegate: NoteLinkRow {
            required property var modelData
            symbol: modelData.hasText ? "doc.text.fill" : "doc.badge.ellipsis"
            title: modelData.title
            titleElide: Text.ElideMiddle
            detail: modelData.size
            extraDetail: modelData.hasText ? "" : qsTr("no readable text")
            trailingSymbol: "arrow.down.circle"
            tooltip: qsTr("Open ") + modelData.title
            onClicked: NoteSectionRows.openStoredFile(modelData.path)
        }
    }
}
