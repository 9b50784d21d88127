import QtQuick
import QtQuick.Controls

// A dialog with its title on its own ground: the body and the buttons start where the title's words start,
// not at the style's 6 px margin.
Dialog {
    id: dialog
    header: DialogTitle { text: dialog.title }
    leftPadding: 18
    rightPadding: 18
}
