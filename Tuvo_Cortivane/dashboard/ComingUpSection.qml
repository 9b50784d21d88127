import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Links
import QtQuick
import QtQuick.Controls

// "Coming up": the meetings of the next days by day; a click opens the meeting's link.
Column {
    id: section
    objectName: "comingUpSection"
    property var days: []
    spacing: 14

    Label {
        text: "Coming up"
        font.pixelSize: 22
        font.weight: Font.DemiBold
        font.family: "serif"
        color: Palette.text
    }

    Item {
        width: section.width
        height: dayList.implicitHeight
        CardSurface { anchors.fill: parent }
        Column {
            id: dayList
            objectName: "comingUpDays"
            x: 18
            width: parent.width - 36
            // ↑/↓ (and Page Up/Down, Home/End) move the keyboard from meeting to meeting across the days; Return
            // opens the one that holds it. The page scrolls what takes the keyboard into view.
            Keys.onPressed: event => {
                const row = ListKeyMove.rowIn(dayList, "comingUpMeetingRow", event.key, event.modifiers,
                                              section.Window.height)
                if (!row)
                    return
                event.accepted = true
                row.forceActiveFocus(Qt.TabFocusReason)
            }
            Repeater {
                model: section.days
                delegate: Column {
                    id: dayEntry
                    required property var modelData
                    required property int index
                    width: dayList.width
                    Row {
                        topPadding: 12
                        bottomPadding: 12
                        spacing: 24
                        Column {
                            width: 74
                            Row {
                                spacing: 5
                                Label {
                                    text: dayEntry.modelData.day
                                    font.pixelSize: 26
                                    font.weight: Font.DemiBold
                                    font.family: "serif"
                                    color: Palette.text
                                }
                                Rectangle {
                                    objectName: "comingUpTodayDot"
                                    visible: dayEntry.modelData.today
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 5
                                    height: 5
                                    radius: 2.5
                                    color: Palette.brand
                                }
                            }
                            Label {
                                text: dayEntry.modelData.heading
                                font.pixelSize: 11
                                color: Palette.secondaryText
                            }
                        }
                        Column {
                            spacing: 2
                            Repeater {
                                model: dayEntry.modelData.meetings
                                delegate: AbstractButton {
                                    id: meetingButton
                                    required property var modelData
                                    readonly property bool comingUpMeetingRow: true
                                    width: dayList.width - 74 - 24
                                    // The title and the time below it lie inside the row that takes the click, with
                                    // room around them for the ring.
                                    implicitHeight: Math.max(30, meetingLines.implicitHeight) + 8
                                    ToolTip.visible: hovered
                                    ToolTip.text: "Open the meeting link"
                                    onClicked: SafeLinkOpener.openText(modelData.url)
                                    Keys.onReturnPressed: SafeLinkOpener.openText(modelData.url)
                                    Keys.onEnterPressed: SafeLinkOpener.openText(modelData.url)
                                    // Clear of the platform's bar at the leading edge.
                                    ListKeyRing {
                                        anchors.fill: parent
                                        anchors.leftMargin: -8
                                        anchors.rightMargin: -6
                                        radius: 6
                                        visible: meetingButton.visualFocus
                                    }
                                    contentItem: Item {
                                        Rectangle {
                                            y: 4
                                            width: 3
                                            height: 30
                                            radius: 1.5
                                            color: meetingButton.modelData.platformColor
                                        }
                                        Column {
                                            id: meetingLines
                                            x: 13
                                            y: 4
                                            width: parent.width - 13 - 28
                                            spacing: 1
                                            Label {
                                                width: parent.width
                                                text: meetingButton.modelData.title
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                                font.pixelSize: 13
                                                font.weight: Font.Medium
                                                color: Palette.text
                                            }
                                            Label {
                                                text: meetingButton.modelData.time
                                                font.pixelSize: 11
                                                color: Palette.secondaryText
                                            }
                                        }
                                        Symbol {
                                            y: 4
                                            anchors.right: parent.right
                                            name: "arrow.up.right.square"
                                            size: 11
                                            color: Palette.tertiaryText
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Rectangle {
                        visible: dayEntry.index < section.days.length - 1
                        width: dayList.width
                        height: 1
                        color: Palette.separator
                    }
                }
            }
        }
    }
}
