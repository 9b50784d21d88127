import TuvoCortivane.Focus
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The focus session's menu: its length and its sound, and (where the window offers no stop button of its own)
// the stop. The tray window's pill opens it, and the main window's toolbar when no tray shows that pill.
// Everything it does goes through `pill`.
Menu {
    id: menu
    objectName: "focusMenu"
    required property FocusTimerPillState pill
    // The first row stops the session; disabled while none runs.
    property bool offersStop: false
    focus: true

    // A menu row with room for the checkmark; `row` is one of the state's rows.
    component CheckedRow: MenuItem {
        id: item
        property var row: ({})
        readonly property bool checkedRow: item.row.checked === true
        text: item.row.text !== undefined ? item.row.text : ""
        // The current row on the palette's highlight, in whichever appearance the menu was made.
        background: Rectangle {
            implicitWidth: 200
            implicitHeight: 20
            color: item.highlighted ? Palette.highlight : "transparent"
        }
        contentItem: RowLayout {
            spacing: 6
            Item {
                implicitWidth: 14
                implicitHeight: 14
                Symbol {
                    anchors.centerIn: parent
                    name: "checkmark"
                    size: 12
                    visible: item.checkedRow
                    color: !item.enabled ? Palette.tertiaryText : item.highlighted ? Palette.onHighlight : Palette.text
                }
            }
            Label {
                text: item.text
                color: !item.enabled ? Palette.tertiaryText : item.highlighted ? Palette.onHighlight : Palette.text
                Layout.fillWidth: true
            }
        }
    }

    CheckedRow {
        objectName: "focusMenuStop"
        visible: menu.offersStop
        height: visible ? implicitHeight : 0
        row: ({ text: menu.pill.stopTooltip })
        enabled: menu.offersStop && menu.pill.showsStop
        onTriggered: menu.pill.pressStop()
    }
    MenuSeparator {
        contentItem: Label {
            text: "Duration"
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Palette.secondaryText
        }
    }
    CheckedRow {
        objectName: "focusDuration5"
        row: menu.pill.durationRows[0]
        enabled: menu.pill.stateName !== "running"
        onTriggered: menu.pill.chooseDuration(5)
    }
    CheckedRow {
        objectName: "focusDuration15"
        row: menu.pill.durationRows[1]
        enabled: menu.pill.stateName !== "running"
        onTriggered: menu.pill.chooseDuration(15)
    }
    CheckedRow {
        objectName: "focusDuration25"
        row: menu.pill.durationRows[2]
        enabled: menu.pill.stateName !== "running"
        onTriggered: menu.pill.chooseDuration(25)
    }
    CheckedRow {
        objectName: "focusDuration45"
        row: menu.pill.durationRows[3]
        enabled: menu.pill.stateName !== "running"
        onTriggered: menu.pill.chooseDuration(45)
    }
    MenuSeparator {
        contentItem: Label {
            text: "Focus music"
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Palette.secondaryText
        }
    }
    CheckedRow {
        objectName: "focusMusicOff"
        row: menu.pill.musicRows[0]
        onTriggered: menu.pill.chooseMusic("Off")
    }
    CheckedRow {
        objectName: "focusMusicLight"
        row: menu.pill.musicRows[1]
        onTriggered: menu.pill.chooseMusic("Light")
    }
    CheckedRow {
        objectName: "focusMusicBalanced"
        row: menu.pill.musicRows[2]
        onTriggered: menu.pill.chooseMusic("Balanced")
    }
    CheckedRow {
        objectName: "focusMusicDeep"
        row: menu.pill.musicRows[3]
        onTriggered: menu.pill.chooseMusic("Deep")
    }
    CheckedRow {
        objectName: "focusMusicADHDBoost"
        row: menu.pill.musicRows[4]
        onTriggered: menu.pill.chooseMusic("ADHD Boost")
    }
    CheckedRow {
        objectName: "focusMusicCalmCoding"
        row: menu.pill.musicRows[5]
        onTriggered: menu.pill.chooseMusic("Calm Coding")
    }
    CheckedRow {
        objectName: "focusMusicCafeMask"
        row: menu.pill.musicRows[6]
        onTriggered: menu.pill.chooseMusic("Cafe Mask")
    }
}
