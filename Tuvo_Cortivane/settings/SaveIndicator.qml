import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Components

// The 16 × 16 place beside a saved control: nothing (so the row does not shift), a spinner, a green check,
// or an orange warning whose hover text is the failure.
Item {
    id: indicator
    property string saveState: "idle"
    property string errorMessage

    Layout.preferredWidth: 16
    Layout.preferredHeight: 16
    implicitWidth: 16
    implicitHeight: 16

    SmallSpinner {
        anchors.fill: parent
        visible: indicator.saveState === "saving"
        running: visible
    }
    Symbol {
        anchors.fill: parent
        visible: indicator.saveState === "saved"
        name: "checkmark.circle.fill"
        color: Palette.success
    }
    Symbol {
        anchors.fill: parent
        visible: indicator.saveState === "error"
        name: "exclamationmark.triangle.fill"
        color: Palette.warning
        HoverHandler { id: warningHover }
        ToolTip.visible: warningHover.hovered
        ToolTip.text: indicator.errorMessage
    }
}
