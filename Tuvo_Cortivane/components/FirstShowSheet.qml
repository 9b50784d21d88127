import QtQuick

// A sheet opened while `shown` holds, made from `sourceComponent` the first time it shows and kept: a window's
// sheets are not built with its first frame.
Loader {
    id: loader
    property bool shown: false

    active: false
    onShownChanged: if (shown) active = true
    Component.onCompleted: if (shown) active = true

    readonly property SheetPresenter presenter: SheetPresenter {
        shown: loader.shown
        sheet: loader.item
    }
}
