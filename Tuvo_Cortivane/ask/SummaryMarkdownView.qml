import TuvoCortivane.Ask
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// A short Markdown text as a column of blocks: two heading levels, bullets, numbered items and
// paragraphs, every text selectable. "summary" is the note page's look (a brand-coloured first heading
// level); "answer" is the quieter look. Links open only through the safe-link helper.
Column {
    id: root
    property string summary
    property string style: "summary"
    readonly property bool summaryLook: style !== "answer"
    readonly property SummaryMarkdownState markdownState: md

    SummaryMarkdownState {
        id: md
        summary: root.summary
        style: root.style
    }

    spacing: summaryLook ? 8 : 10

    component BlockText: TextEdit {
        textFormat: TextEdit.RichText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: 14
        color: Palette.text
        selectionColor: Palette.selection
        HoverHandler {
            cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }

    // No block at all: the whole text as one body text.
    BlockText {
        objectName: "markdownFallback"
        visible: md.blocks.length === 0
        width: root.width
        text: md.fallbackText
        onLinkActivated: link => md.openLink(link)
    }

    Repeater {
        model: md.blocks
        delegate: Item {
            id: block
            required property var modelData
            required property int index
            readonly property string kind: modelData.kind
            readonly property bool isList: kind === "bullet" || kind === "numbered"
            objectName: "markdownBlock" + index
            width: root.width
            implicitHeight: isList ? listRow.implicitHeight : heading.implicitHeight

            BlockText {
                id: heading
                objectName: "markdownText" + block.index
                visible: !block.isList
                width: parent.width
                text: block.modelData.text
                topPadding: block.kind === "h2" ? (block.modelData.isFirst ? 0 : 12)
                          : block.kind === "h3" ? (block.modelData.isFirst ? 0 : 8) : 0
                bottomPadding: block.kind === "h2" ? 2 : 0
                font.pixelSize: block.kind === "h2" ? (root.summaryLook ? 20 : 15) : block.kind === "h3" ? 15 : 14
                font.weight: block.kind === "h2" || block.kind === "h3" ? Font.DemiBold : Font.Normal
                onLinkActivated: link => md.openLink(link)
                color: !root.summaryLook ? Palette.text
                     : block.kind === "h2" ? Palette.brand
                     : block.kind === "h3" ? Palette.secondaryText : Palette.text
            }

            Row {
                id: listRow
                visible: block.isList
                x: 18 * (block.modelData.depth || 0)
                width: parent.width - x
                spacing: 10

                Item {
                    id: markerBox
                    width: block.kind === "numbered" ? Math.max(18, number.implicitWidth) : 6
                    height: itemText.implicitHeight

                    Rectangle {
                        objectName: "markdownBullet" + block.index
                        visible: block.kind === "bullet"
                        readonly property bool filled: (block.modelData.depth || 0) === 0
                        y: 8
                        width: filled ? 6 : 5
                        height: width
                        radius: width / 2
                        color: filled ? Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.7) : "transparent"
                        border.width: filled ? 0 : 1.2
                        border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.55)
                    }
                    Label {
                        id: number
                        objectName: "markdownNumber" + block.index
                        visible: block.kind === "numbered"
                        y: 1
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        text: block.modelData.marker
                        font.pixelSize: 14
                        color: Palette.secondaryText
                    }
                }

                BlockText {
                    id: itemText
                    objectName: "markdownItem" + block.index
                    width: listRow.width - markerBox.width - listRow.spacing
                    text: block.modelData.text
                    onLinkActivated: link => md.openLink(link)
                }
            }
        }
    }
}
