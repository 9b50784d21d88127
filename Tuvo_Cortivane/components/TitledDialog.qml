import QtQuick
import QtQuick.Controls

// A dialog with its title on its own ground: the body and the buttons start where the title's words start,
// not at the style's 6 px margin.
Dialog {
    id: dialog
    header: DialogTitle { text: dialog.title }
    leftPadding: 18
    rightPadding: 18
    // The buttons end where the body does: a DialogButtonBox and a DialogFooter both take the dialog's margin.
    Binding {
        target: dialog.footer
        property: "rightPadding"
        value: dialog.rightPadding
        when: dialog.footer !== null && dialog.footer.rightPadding !== undefined
    }
}
