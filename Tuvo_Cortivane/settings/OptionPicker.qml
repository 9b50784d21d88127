import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A pop-up menu over [{value, label}] that shows `chosen` and reports a pick; it never changes its own choice.
ComboBox {
    required property var chosen
    signal picked(var value)
    // Reading `model` in script turns the whole list into script objects, so the index binding never reads it:
    // it follows this instead, bumped once per model change.
    property int modelRevision: 0

    textRole: "label"
    valueRole: "value"
    onModelChanged: ++modelRevision
    // From the items themselves, again once they are made: before that the box drops any index.
    currentIndex: count === 0 || modelRevision < 0 ? -1 : indexOfValue(chosen)
    displayText: currentIndex < 0 ? "" : currentText
    Layout.preferredWidth: 280
    onActivated: picked(currentValue)
}
