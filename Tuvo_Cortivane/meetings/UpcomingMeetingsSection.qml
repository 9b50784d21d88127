// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane.Meetings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// "Today's meetings": each of today's calendar meetings as one button that sends the notetaker, or the
// prompt to connect the calendar, or a loading, empty or failure row.
ColumnLayout {
    id: section
    objectName: "upcomingMeetingsSection"

    property UpcomingMeetingsSectionState sectionState: UpcomingMeetingsSectionState {}
    readonly property string content: section.sectionState.content
    // The view that scrolls the section, if any: a meeting the keys reach is scrolled into it.
    property Flickable scroller: null

    spacing: 10

    // A row on the floating surface: the loading and the empty row.
    component SurfaceRow: Item {
        id: surfaceRow
        default property alias rowContent: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 24
        GlassCard { anchors.fill: parent; cornerRadius: 12 }
        RowLayout {
            id: inner
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 10
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Symbol { name: "calendar"; size: 12; color: Palette.secondaryText }
        Label {
            text: "Today's meetings"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Palette.secondaryText
        }
        Item { Layout.fillWidth: true }
        SmallSpinner {
            objectName: "headerSpinner"
            visible: section.sectionState.isLoading
            implicitWidth: 14
            implicitHeight: 14
            color: Palette.secondaryText
        }
    }

    SurfaceRow {
        objectName: "loadingRow"
        visible: section.content === "loading"
        SmallSpinner { implicitWidth: 14; implicitHeight: 14; color: Palette.secondaryText }
        Label {
            text: "Loading your calendar…"
            font.pixelSize: 12
            color: Palette.secondaryText
        }
        Item { Layout.fillWidth: true }
    }

    SurfaceRow {
        objectName: "emptyRow"
        visible: section.content === "empty"
        Symbol { name: "checkmark.seal"; size: 13; color: Palette.secondaryText }
        Label {
            text: "No meetings on your calendar today."
            font.pixelSize: 13
            color: Palette.secondaryText
        }
        Item { Layout.fillWidth: true }
    }

    // The connect and reconnect prompts.
    Item {
        objectName: "connectPrompt"
        visible: section.content === "connect" || section.content === "reconnect"
        Layout.fillWidth: true
        implicitHeight: prompt.implicitHeight + 28
        GlassCard { anchors.fill: parent; cornerRadius: 12 }
        ColumnLayout {
            id: prompt
            anchors.fill: parent
            anchors.margins: 14
            spacing: 10
            Label {
                objectName: "promptMessage"
                Layout.fillWidth: true
                text: section.sectionState.promptMessage
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.85)
                wrapMode: Text.Wrap
            }
            AbstractButton {
                id: connectButton
                objectName: "connectButton"
                enabled: !section.sectionState.connectInFlight
                leftPadding: 14
                rightPadding: 14
                topPadding: 8
                bottomPadding: 8
                background: Rectangle {
                    radius: height / 2
                    color: Palette.prominentFill
                    opacity: connectButton.down ? 0.8 : 1
                }
                contentItem: RowLayout {
                    spacing: 8
                    Symbol {
                        visible: !section.sectionState.connectInFlight
                        name: "link"
                        size: 12
                        color: Palette.onFill
                    }
                    SmallSpinner {
                        visible: section.sectionState.connectInFlight
                        implicitWidth: 14
                        implicitHeight: 14
                        color: Palette.onFill
                    }
                    Label {
                        objectName: "connectButtonTitle"
                        text: section.sectionState.connectInFlight ? "Opening browser…" : section.sectionState.promptButtonTitle
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Palette.onFill
                    }
                }
                onClicked: section.sectionState.connectCalendar()
            }
            Label {
                objectName: "promptError"
                visible: text !== ""
                Layout.fillWidth: true
                text: section.sectionState.promptError
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Palette.warning
                wrapMode: Text.Wrap
            }
        }
    }

    Rectangle {
        objectName: "sectionErrorRow"
        visible: section.content === "error"
        Layout.fillWidth: true
        implicitHeight: errorRow.implicitHeight + 20
        radius: 10
        color: Qt.rgba(Palette.warning.r, Palette.warning.g, Palette.warning.b, 0.08)
        border.width: 0.5
        border.color: Qt.rgba(Palette.warning.r, Palette.warning.g, Palette.warning.b, 0.25)
        RowLayout {
            id: errorRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            spacing: 8
            Symbol {
                Layout.alignment: Qt.AlignTop
                name: "exclamationmark.triangle.fill"
                size: 13
                color: Palette.warning
            }
            Label {
                objectName: "sectionErrorMessage"
                Layout.fillWidth: true
                text: section.sectionState.errorMessage
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Palette.text
                wrapMode: Text.Wrap
            }
        }
    }

    ColumnLayout {
        id: meetingList
        objectName: "meetingList"
        visible: section.content === "list"
        Layout.fillWidth: true
        spacing: 8
        // ↑/↓ (and Page Up/Down, Home/End) move the keyboard from meeting to meeting; Return sends the notetaker.
        Keys.onPressed: event => {
            const row = ListKeyMove.rowIn(meetingList, "meetingListRow", event.key, event.modifiers,
                                          section.scroller ? section.scroller.height : meetingList.height)
            if (!row)
                return
            event.accepted = true
            row.forceActiveFocus(Qt.TabFocusReason)
            ScrollIntoView.reveal(section.scroller, row)
        }

        Repeater {
            model: KeptRows { rows: section.sectionState.meetings }
            delegate: AbstractButton {
                id: row
                required property var modelData
                readonly property bool isNext: modelData.isNext
                readonly property bool meetingListRow: true
                objectName: "meetingRow_" + modelData.id
                Layout.fillWidth: true
                enabled: modelData.dispatch !== "dispatching"
                leftPadding: 12
                rightPadding: 12
                topPadding: 10
                bottomPadding: 10
                Accessible.name: modelData.title
                background: Rectangle {
                    radius: 12
                    color: Qt.rgba(Palette.raisedSurface.r, Palette.raisedSurface.g, Palette.raisedSurface.b, 0.7)
                    border.width: row.isNext ? 1 : 0.5
                    border.color: row.isNext ? Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.55)
                        : Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.15)
                    opacity: row.down ? 0.85 : 1
                    ListKeyRing { anchors.fill: parent; radius: 12; visible: row.visualFocus }
                }
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        implicitWidth: 30
                        implicitHeight: 30
                        radius: 15
                        // A light platform colour is deepened until the white symbol reads on it.
                        color: Palette.fillUnder(row.modelData.platformColor, Palette.onFill)
                        Symbol {
                            anchors.centerIn: parent
                            name: row.modelData.platformSymbol
                            size: 13
                            color: Palette.onFill
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            // The title's natural width: it takes no more, so the tag follows it.
                            TextMetrics {
                                id: titleMetrics
                                font: rowTitle.font
                                text: rowTitle.text
                            }
                            Label {
                                id: rowTitle
                                objectName: "meetingRowTitle"
                                Layout.fillWidth: true
                                Layout.maximumWidth: Math.ceil(titleMetrics.advanceWidth) + 1
                                text: row.modelData.title
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: Palette.text
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Label {
                                objectName: "comingUpTag"
                                visible: row.isNext
                                text: "Coming up"
                                font.pixelSize: 10
                                font.weight: Font.Bold
                                color: Palette.accent
                                leftPadding: 6
                                rightPadding: 6
                                topPadding: 2
                                bottomPadding: 2
                                background: Rectangle {
                                    radius: height / 2
                                    color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.15)
                                }
                            }
                            Item { Layout.fillWidth: true }
                        }
                        RowLayout {
                            spacing: 6
                            Label {
                                text: row.modelData.startTime
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: Palette.secondaryText
                            }
                            Label { text: "·"; font.pixelSize: 11; color: Palette.secondaryText }
                            Label {
                                objectName: "meetingRowTiming"
                                text: row.modelData.timing
                                font.pixelSize: 11
                                color: row.isNext ? Palette.accent : Palette.secondaryText
                            }
                        }
                    }
                    NotetakerActionLabel {
                        objectName: "meetingRowNotetaker"
                        Layout.leftMargin: 8
                        dispatch: row.modelData.dispatch
                        message: row.modelData.dispatchMessage
                        idle: Component {
                            Rectangle {
                                implicitWidth: joinRow.implicitWidth + 22
                                implicitHeight: joinRow.implicitHeight + 12
                                radius: height / 2
                                color: Palette.prominentFill
                                Row {
                                    id: joinRow
                                    anchors.centerIn: parent
                                    spacing: 5
                                    Symbol {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "video.fill"
                                        size: 11
                                        color: Palette.onFill
                                    }
                                    Label {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "Join"
                                        font.pixelSize: 12
                                        font.weight: Font.DemiBold
                                        color: Palette.onFill
                                    }
                                }
                            }
                        }
                    }
                }
                onClicked: section.sectionState.sendNotetaker(modelData.id)
                Keys.onReturnPressed: section.sectionState.sendNotetaker(modelData.id)
                Keys.onEnterPressed: section.sectionState.sendNotetaker(modelData.id)
            }
        }
    }
}
