import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// The live capture row at the top of the Recent card, shown and hidden 0.45 s after a capture starts
// or ends; with notes below it, a divider inset 50 px follows it. Spaced like the card's own rows.
Column {
    id: slot
    objectName: "liveCaptureSlot"
    required property LiveCaptureState voice
    property bool hasEntries: false
    readonly property bool showing: slotState.showing

    visible: showing
    // The card's row spacing: the row and its divider sit in the card's stack like its own rows.
    spacing: 14

    LiveCaptureSlotState {
        id: slotState
        voice: slot.voice
    }

    Loader {
        width: slot.width
        active: slot.showing
        sourceComponent: LiveCaptureRow { voice: slot.voice }
    }
    Rectangle {
        objectName: "liveCaptureDivider"
        visible: slot.hasEntries
        x: 50
        width: slot.width - 50
        height: 1
        color: Palette.separator
    }
}
