import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick

// "Hold to talk": a press reports its start once and its end once, wherever the pointer is let go.
Rectangle {
    id: pill
    property bool isListening: false
    // Drawn on the island's always-dark coach card rather than on a window of the app's appearance.
    property bool onIsland: false
    readonly property color tone: onIsland ? IslandPalette.brand : Palette.brand
    // Set while a press is in progress; only this keeps one press to one start and one end.
    property bool pressing: false
    signal pressBegan()
    signal pressEnded()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 10
    radius: height / 2
    // While listening the words sit on the deepened brand colour, where white reads.
    color: isListening ? Palette.prominentFill : Qt.rgba(tone.r, tone.g, tone.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.60)
    antialiasing: true

    Accessible.role: Accessible.Button
    Accessible.name: label.text

    function begin() {
        if (pill.pressing)
            return
        pill.pressing = true
        pill.pressBegan()
    }
    function end() {
        if (!pill.pressing)
            return
        pill.pressing = false
        pill.pressEnded()
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: pill.isListening ? "Listening… release to finish" : "Hold to talk"
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: pill.isListening ? Palette.onFill : pill.onIsland ? IslandPalette.brandText : Palette.accent
    }

    MouseArea {
        objectName: "holdToTalkArea"
        anchors.fill: parent
        // The grab stays with the pill while the button is down, so a release outside still ends the press.
        preventStealing: true
        onPressed: pill.begin()
        onReleased: pill.end()
        onCanceled: pill.end()
    }
}
