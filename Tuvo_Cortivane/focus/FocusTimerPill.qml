import TuvoCortivane.Focus
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The focus timer in one row: the progress ring, title and status, the buttons of the state, and the menu of
// session lengths and focus sounds. Everything it shows and does goes through `pill`.
GlassCard {
    id: root
    objectName: "focusTimerPill"

    required property FocusTimerPillState pill
    readonly property color accent: Palette.brand
    readonly property color stopRed: Palette.recording

    cornerRadius: 12
    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 16

    component PillButton: AbstractButton {
        id: button
        property string symbol
        property color tint: Palette.brand
        property string help
        implicitWidth: 22
        implicitHeight: 22
        Accessible.name: help
        ToolTip.visible: hovered
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: help
        contentItem: Item {
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: button.tint
                opacity: 0.18
            }
            Symbol {
                anchors.centerIn: parent
                name: button.symbol
                size: 10
                color: button.tint
            }
        }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10

        Item {
            objectName: "focusRing"
            implicitWidth: 28
            implicitHeight: 28

            Rectangle {
                objectName: "focusRingDisc"
                anchors.fill: parent
                radius: width / 2
                color: root.accent
                opacity: root.pill.discOpacity
            }
            // A step a second, each drawn in one frame: an eased step would draw a dozen frames every second for
            // as long as the session runs.
            ProgressArc {
                id: arc
                objectName: "focusRingArc"
                anchors.fill: parent
                visible: root.pill.showsArc
                progress: root.pill.progress
                color: root.accent
                lineWidth: 2
            }
            Symbol {
                objectName: "focusRingIcon"
                anchors.centerIn: parent
                name: root.pill.iconName
                size: 12
                color: root.accent
            }
        }

        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Label {
                objectName: "focusPillTitle"
                text: root.pill.title
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Palette.text
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "focusPillStatus"
                text: root.pill.status
                font.pixelSize: 11
                color: Palette.secondaryText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        PillButton {
            objectName: "focusPrimaryButton"
            symbol: root.pill.primarySymbol
            help: root.pill.primaryTooltip
            onClicked: root.pill.pressPrimary()
        }
        PillButton {
            objectName: "focusStopButton"
            visible: root.pill.showsStop
            symbol: "stop.fill"
            tint: root.stopRed
            help: root.pill.stopTooltip
            onClicked: root.pill.pressStop()
        }

        AbstractButton {
            id: menuButton
            objectName: "focusMenuButton"
            implicitWidth: 22
            implicitHeight: 22
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            Accessible.name: "Focus options"
            onClicked: menu.open()
            contentItem: Symbol {
                name: "ellipsis"
                size: 14
                color: Palette.secondaryText
            }
        }
    }

    FocusOptionsMenu {
        id: menu
        pill: root.pill
        parent: menuButton
        y: menuButton.height
    }
}
