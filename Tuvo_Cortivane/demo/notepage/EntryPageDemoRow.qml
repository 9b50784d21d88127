import TuvoCortivane.Demo
import TuvoCortivane.Appearance
import TuvoCortivane.Notes
import QtQuick
import QtQuick.Controls

// A labelled copy of a note page's header at a fixed width: the label, the date row with the project menu,
// and the note's title.
Column {
    id: root
    property string entryId
    property string label
    property var vm: null
    property bool canModify: true
    spacing: 0

    EntryPageDemoRowState { id: rowState; page: root.vm }

    Label {
        text: root.label.toUpperCase()
        font.pixelSize: 11
        color: Palette.tertiaryText
        bottomPadding: 6
    }
    MacNoteDateRow {
        width: root.width
        text: dateState.metaText
        symbol: rowState.originSymbol
        accessory: Component {
            MacNoteProjectMenu {
                page: root.vm
                canModify: root.canModify
                // The pictures show the menu; choosing a project does nothing here.
                onChangeProject: {}
            }
        }
        MacNoteDateRowState { id: dateState; page: root.vm }
    }
    Item { width: 1; height: 10 }
    Label {
        width: root.width
        text: rowState.displayTitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: "Noto Serif"
        font.pixelSize: 28
        font.weight: Font.DemiBold
        color: Palette.text
    }
}
