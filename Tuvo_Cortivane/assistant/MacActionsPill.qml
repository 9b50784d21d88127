import TuvoCortivane.Assistant
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// The capsule that says what the assistant did on a note and opens the actions popover above itself.
// Its label is the first of three layouts that fits: full, compact, then the count alone.
AbstractButton {
    id: root
    required property MacActionsPillState pillState
    property Component popoverContent: null
    // A note page demonstration runs: the pill carries its click target and reports what it draws.
    property bool demoRunning: false
    // The widest the pill may be; the label's layout is chosen for it.
    property real maxWidth: 720
    readonly property string layout: ["full", "compact", "count"][pillState.layoutFor(maxWidth - 28, full.implicitWidth, compact.implicitWidth)]
    readonly property int spring: ReduceMotion.reduceMotion ? 0 : 250

    objectName: "actionsPill"
    implicitHeight: 32
    implicitWidth: current.implicitWidth + 28
    leftPadding: 14
    rightPadding: 14
    hoverEnabled: true
    onClicked: pillState.toggle()

    opacity: pillState.countsAsHidden ? 0 : 1
    scale: pillState.countsAsHidden && !ReduceMotion.reduceMotion ? 0.94 : 1
    enabled: !pillState.countsAsHidden
    // Outside the note page demonstrations only: a demonstration checks the pill where it settles.
    Behavior on opacity { enabled: !root.demoRunning; NumberAnimation { duration: root.spring; easing.type: Easing.OutCubic } }
    Behavior on scale { enabled: !root.demoRunning; NumberAnimation { duration: root.spring; easing.type: Easing.OutCubic } }

    Accessible.role: Accessible.Button
    Accessible.name: pillState.accessibilityLabel
    Accessible.description: pillState.accessibilityHint
    Accessible.ignored: pillState.countsAsHidden
    Accessible.onPressAction: pillState.toggle()

    ToolTip.visible: hovered
    ToolTip.delay: AppToolTip.delay
    ToolTip.text: "Shows what Tuvo did on this note"

    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
    background: GlassCapsule {}

    component Dot: Rectangle {
        width: 6; height: 6; radius: 3
        color: Palette.brand
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    }
    component PillText: Label {
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.Medium
        elide: Text.ElideNone
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    }

    contentItem: Item {
        implicitWidth: current.implicitWidth
        implicitHeight: 32
        clip: true

        Row {
            id: full
            objectName: "pillFull"
            // Hidden by opacity, not visibility: a hidden row would measure 0 px and the choice would loop.
            opacity: root.layout === "full" ? 1 : 0
            Accessible.ignored: opacity === 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            PillText { text: "✦"; color: Palette.accent }
            PillText { objectName: "pillBadge"; visible: text.length > 0; text: root.pillState.badgeText; color: Palette.text }
            PillText { visible: root.pillState.badgeText.length > 0 && root.pillState.text.length > 0; text: "·"; color: Palette.secondaryText }
            Dot { visible: root.pillState.showsDot }
            PillText {
                objectName: "pillText"
                visible: text.length > 0
                text: root.pillState.text
                color: root.pillState.failed ? Palette.secondaryText : Palette.text
            }
        }
        Row {
            id: compact
            objectName: "pillCompact"
            opacity: root.layout === "compact" ? 1 : 0
            Accessible.ignored: opacity === 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            PillText { text: "✦"; color: Palette.accent }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                PillText { objectName: "pillCompactText"; text: root.pillState.compactHead; color: Palette.text }
                PillText { text: root.pillState.compactTail; color: Palette.secondaryText }
            }
        }
        Row {
            id: count
            objectName: "pillCount"
            opacity: root.layout === "count" ? 1 : 0
            Accessible.ignored: opacity === 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            PillText { text: "✦"; color: Palette.accent }
            Dot { visible: root.pillState.showsDot }
            PillText { objectName: "pillCountText"; visible: text.length > 0; text: root.pillState.countText; color: Palette.text }
        }
    }
    readonly property Item current: layout === "full" ? full : layout === "compact" ? compact : count

    ClickTarget { key: "tuvo.pill"; running: root.demoRunning }
    Loader {
        anchors.fill: parent
        z: -1
        active: root.demoRunning
        sourceComponent: Component { TuvoActionsPillReporter { pillState: root.pillState; layout: root.layout } }
    }

    Popup {
        focus: true
        id: popup
        objectName: "actionsPopup"
        visible: root.pillState.isPresented
        x: (root.width - width) / 2
        y: -height - 8
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        // Only a close of its own (Escape, a press outside) goes back to the model: one the model made would
        // loop through this binding.
        onClosed: if (root.pillState.isPresented) root.pillState.isPresented = false
        background: Rectangle {
            radius: 12
            color: Palette.raisedSurface
            border.width: 1
            border.color: Palette.separator
        }
        contentItem: Loader { sourceComponent: root.popoverContent }
    }
}
