import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The pictures attached to a note as a strip of thumbnails; a click opens the lightbox at that picture.
ColumnLayout {
    id: section
    property var page
    readonly property var rows: page ? (page.canEdit, NoteSectionRows.images(page)) : ({})
    readonly property alias lightbox: lightbox
    visible: rows.heading !== undefined
    spacing: 6

    RowLayout {
        spacing: 4
        Symbol { name: "photo"; size: 12; color: Palette.secondaryText }
        Label {
            objectName: "imagesHeading"
            text: section.rows.heading || ""
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Palette.secondaryText
        }
    }
    ScrollView {
        Layout.fillWidth: true
        implicitHeight: 72
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        Row {
            spacing: 8
            Repeater {
                model: section.rows.paths || []
                delegate: SignedImageThumb {
                    required property string modelData
                    required property int index
                    path: modelData
                    onOpen: {
                        lightbox.paths = section.rows.paths
                        lightbox.startIndex = index
                        lightbox.open()
                    }
                }
            }
        }
    }
    ImageLightbox { id: lightbox; parent: Overlay.overlay }
}
