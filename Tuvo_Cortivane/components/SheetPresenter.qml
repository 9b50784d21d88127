import QtQuick
import QtQuick.Controls

// Opens `sheet` while `shown` holds and closes it when it stops; the sheet reports its own dismissal.
// The sheet takes the keyboard while it shows (its `focus`); on close the keyboard goes back to the item
// that had it before.
QtObject {
    id: presenter
    property bool shown: false
    property QtObject sheet
    property Item returnFocusTo: null

    function follow() {
        if (!sheet)
            return
        if (shown && !sheet.opened) {
            const holder = sheet.parent
            returnFocusTo = holder && holder.Window ? holder.Window.activeFocusItem : null
            sheet.open()
        } else if (!shown && sheet.visible) {
            sheet.close()
        }
    }
    // After the binding that moved `shown` has finished: opening a sheet can change what that binding reads.
    onShownChanged: Qt.callLater(follow)
    onSheetChanged: follow()
    Component.onCompleted: follow()

    readonly property Connections sheetWatch: Connections {
        target: presenter.sheet
        ignoreUnknownSignals: true
        function onClosed() {
            const previous = presenter.returnFocusTo
            presenter.returnFocusTo = null
            if (previous && previous.visible && previous.enabled)
                previous.forceActiveFocus(Qt.PopupFocusReason)
        }
    }
}
