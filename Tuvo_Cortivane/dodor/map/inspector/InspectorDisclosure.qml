import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Probing
import QtQuick
import QtQuick.Controls

// A collapsible section of the map inspector: a full-width header with a turning chevron and its title,
// and the content below it only while open. Open or closed belongs to the caller, which keeps `expanded`
// and answers `toggled`. Closed, the content is not built at all.
Column {
    id: disclosure
    property string title
    property bool expanded: false
    property bool reduceMotion: false
    property string probeId
    property Component content
    signal toggled(bool expanded)

    spacing: 8

    // The content stays while it fades out after closing; then it is gone.
    property bool contentBuilt: false
    Component.onCompleted: contentBuilt = expanded
    onExpandedChanged: {
        if (expanded) {
            disappear.stop()
            contentBuilt = true
        } else if (disclosureState.animationDuration > 0 && body.item) {
            appear.stop()
            disappear.restart()
        } else {
            contentBuilt = false
        }
    }

    InspectorDisclosureState {
        id: disclosureState
        title: disclosure.title
        expanded: disclosure.expanded
        reduceMotion: disclosure.reduceMotion
        probeId: disclosure.probeId
        onToggled: (value) => disclosure.toggled(value)
    }

    AbstractButton {
        id: header
        objectName: "disclosureHeader_" + disclosure.probeId
        width: disclosure.width
        topPadding: 4
        bottomPadding: 4
        hoverEnabled: true
        onClicked: disclosureState.toggle()
        Accessible.role: Accessible.Button
        Accessible.name: disclosureState.title
        Accessible.description: disclosureState.accessibilityValue + ". " + disclosureState.accessibilityHint
        readonly property string accessibilityValue: disclosureState.accessibilityValue
        readonly property string accessibilityHint: disclosureState.accessibilityHint

        ProbeAnchorView { anchors.fill: parent; anchorId: disclosure.probeId }

        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        background: Item {}
        contentItem: Row {
            spacing: 6
            Item {
                width: 12
                height: titleText.implicitHeight
                Symbol {
                    objectName: "disclosureChevron"
                    anchors.centerIn: parent
                    name: "chevron.right"
                    size: 10
                    color: Palette.secondaryText
                    rotation: disclosureState.chevronRotation
                    Behavior on rotation {
                        enabled: disclosureState.animationDuration > 0
                        NumberAnimation { duration: disclosureState.animationDuration; easing.type: Easing.OutCubic }
                    }
                }
            }
            Text {
                id: titleText
                text: disclosureState.title
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Palette.text
            }
        }
    }

    Loader {
        id: body
        objectName: "disclosureContent"
        width: disclosure.width
        active: disclosure.contentBuilt
        visible: active
        sourceComponent: disclosure.content
        onLoaded: {
            if (disclosureState.animationDuration > 0) {
                item.opacity = 0
                appear.restart()
            }
        }
        NumberAnimation {
            id: disappear
            target: body.item
            property: "opacity"
            to: 0
            duration: disclosureState.animationDuration
            easing.type: Easing.OutCubic
            onFinished: if (!disclosure.expanded) disclosure.contentBuilt = false
        }
        NumberAnimation {
            id: appear
            target: body.item
            property: "opacity"
            to: 1
            duration: disclosureState.animationDuration
            easing.type: Easing.OutCubic
        }
    }
}
