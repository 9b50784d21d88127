import QtQuick
import QtQuick.Controls

// A dialog's title with room around it, on the dialog's own ground: the style's header draws it 6 px from
// the edge. A title too long for the dialog ends in an ellipsis.
Label {
    visible: text !== ""
    elide: Label.ElideRight
    font.bold: true
    font.pixelSize: 15
    leftPadding: 18
    rightPadding: 18
    topPadding: 16
    bottomPadding: 6
}
