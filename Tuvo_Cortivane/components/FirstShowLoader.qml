import QtQuick

// Makes its item the first time it is shown, and keeps it: what is hidden at the start is not built with the
// window's first frame. `reveal()` makes it at once (for focus asked for before it shows) and gives the item.
Loader {
    property bool shown: false

    function reveal() {
        active = true
        return item
    }

    visible: shown
    active: false
    onShownChanged: if (shown) reveal()
    Component.onCompleted: if (shown) reveal()
}
