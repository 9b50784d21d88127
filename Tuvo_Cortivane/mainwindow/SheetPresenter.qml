import TuvoCortivane
import QtQuick
import QtQuick.Controls

// Opens `sheet` while `shown` holds and closes it when it stops; the sheet reports its own dismissal.
QtObject {
    id: presenter
    property bool shown: false
    property QtObject sheet

    function follow() {
        if (!sheet)
            return
        if (shown && !sheet.opened)
            sheet.open()
        else if (!shown && sheet.visible)
            sheet.close()
    }
    onShownChanged: follow()
    onSheetChanged: follow()
    Component.onCompleted: follow()
}
