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
    // ↑/↓ (and Page Up/Down, Home/End) move the keyboard from row to row.
    Keys.onPressed: event => {
        const row = ListKeyMove.rowIn(section, "noteLinkRow", event.key, event.modifiers, section.Window.height)
        if (!row)
            return
        event.accepted = true
        row.forceActiveFocus(Qt.TabFocusReason)
        ScrollIntoView.revealInViews(row)
    }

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
