import TuvoCortivane.Notes
import TuvoCortivane.Components
import QtQuick
import QtQuick.Layouts

// The web links a note was captured with; they open only as web addresses.
ColumnLayout {
    id: section
    property var page
    readonly property var rows: page ? (page.canEdit, NoteSectionRows.meetingLinks(page)) : ({})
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

    MacNoteSectionLabel { objectName: "meetingLinksHeading"; Layout.fillWidth: true; text: section.rows.heading || "" }
    Repeater {
        model: KeptRows { rows: section.rows.rows || [] }
        delegate: NoteLinkRow {
            required property var modelData
            symbol: "link"
            title: modelData.title
            detail: modelData.address
            tooltip: qsTr("Open ") + modelData.url
            copyText: modelData.url
            onClicked: NoteSectionRows.openLink(modelData.url)
        }
    }
}
