import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A pop-up menu over [{value, label}] that shows `chosen` and reports a pick; it never changes its own choice.
ComboBox {
    required property var chosen
    signal picked(var value)

    textRole: "label"
    valueRole: "value"
    // From the list itself, again once the items are made: before that the box drops any index.
    currentIndex: {
        if (count === 0)
            return -1
        const options = model ?? []
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === chosen)
                return i
        }
        return -1
    }
    displayText: currentIndex < 0 ? "" : currentText
    Layout.preferredWidth: 280
    onActivated: picked(currentValue)
}
