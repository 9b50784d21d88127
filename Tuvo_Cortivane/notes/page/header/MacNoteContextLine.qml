import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The header's context chips, wrapping onto further rows when narrow: the source page, the meeting's
// people and join link, who shared the note and how the owner shared it. No chips: no room taken.
Item {
    id: root
    property var page: null
    property MacMeetingModel meeting: null
    readonly property MacNoteContextLineState lineState: line

    MacNoteContextLineState {
        id: line
        page: root.page
        meeting: root.meeting
    }

    implicitWidth: flow.implicitWidth
    implicitHeight: line.chips.length > 0 ? flow.implicitHeight : 0
    visible: line.chips.length > 0

    FlowLayout {
        id: flow
        width: root.width
        spacing: 16

        Repeater {
            model: KeptRows { rows: line.chips }
            delegate: AbstractButton {
                id: chip
                required property var modelData
                objectName: "contextChip_" + modelData.kind
                readonly property string kind: modelData.kind
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                // A kept chip handed another kind closes the source's menu it may have open.
                onKindChanged: sourceMenu.close()
                enabled: modelData.isButton
                hoverEnabled: true
                implicitWidth: label.implicitWidth
                implicitHeight: label.implicitHeight
                ToolTip.visible: hovered && modelData.tip !== "" && !sourceMenu.opened && !peoplePopup.opened
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: modelData.tip
                Accessible.name: modelData.text
                onClicked: line.activate(kind)
                contentItem: RowLayout {
                    id: label
                    spacing: 5
                    Symbol {
                        name: chip.modelData.symbol
                        size: 12
                        color: Palette.secondaryText
                    }
                    Label {
                        objectName: "contextChipText"
                        text: chip.modelData.text
                        textFormat: Text.PlainText
                        color: Palette.secondaryText
                        font.pixelSize: 13
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }

                TapHandler {
                    enabled: chip.kind === "source"
                    acceptedButtons: Qt.RightButton
                    onTapped: sourceMenu.make().popup()
                }
                OnDemandPopup {
                    id: sourceMenu
                    sourceComponent: Menu {
                        MenuItem {
                            objectName: "copyLinkItem"
                            text: qsTr("Copy Link")
                            onTriggered: line.copyLink()
                        }
                    }
                }

                OnDemandPopup {
                    id: peoplePopup
                    when: chip.kind === "people" && line.showPeople
                    sourceComponent: Popup {
                        focus: true
                        objectName: "peoplePopover"
                        y: chip.height + 4
                        padding: 0
                        visible: chip.kind === "people" && line.showPeople
                        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                        onClosed: line.showPeople = false
                        MacPeopleList {
                            objectName: "peopleList"
                            people: line.people
                        }
                    }
                }
            }
        }
    }
}
