// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane.MenuBar
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.Focus
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The window that drops from the tray icon: meetings, focus, capture tiles and the footer, or the
// sign-in hint. Everything it shows comes from `view`.
Rectangle {
    id: root
    required property MenuBarWindowState view

    // The app's palette, so the window follows the light or dark appearance.
    readonly property color brand: Palette.brand
    readonly property color primaryText: Palette.text
    readonly property color secondaryText: Palette.secondaryText
    readonly property color tertiaryText: Palette.tertiaryText
    readonly property color tileFill: Palette.fill

    objectName: "menuBarWindowView"
    width: 340
    implicitHeight: column.implicitHeight + 28
    color: Palette.window
    radius: 10
    border.color: Palette.separator

    component Caption: Label {
        font.pixelSize: 11
        color: root.secondaryText
        wrapMode: Text.WordWrap
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Palette.separator
    }

    component Tile: AbstractButton {
        id: tile
        property string symbol
        property string title
        property color tint: root.brand
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: tileColumn.implicitHeight + 16
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 12; visible: parent.visualFocus }
        background: Rectangle {
            radius: 10
            color: tile.down ? Qt.darker(root.tileFill, 1.4) : root.tileFill
        }
        contentItem: Item {
            ColumnLayout {
                id: tileColumn
                anchors.centerIn: parent
                spacing: 4
                Symbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: tile.symbol
                    size: 16
                    color: tile.tint
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: tile.title
                    font.pixelSize: 10
                    color: root.primaryText
                }
            }
        }
    }

    component MeetingRow: RowLayout {
        id: row
        required property var modelData
        spacing: 8
        Layout.fillWidth: true
        Rectangle {
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            // The calendar's colour, deepened or lightened until the dot stands out from the window.
            color: Palette.readableOn(row.modelData.color, Palette.window)
        }
        Label {
            text: row.modelData.time
            font.pixelSize: 11
            color: root.secondaryText
        }
        Label {
            objectName: "meetingRowTitle"
            Layout.fillWidth: true
            // A right-to-left title still starts beside its time, as every other row does.
            horizontalAlignment: Text.AlignLeft
            text: row.modelData.title
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
            color: root.primaryText
        }
        ToolButton {
            implicitWidth: 22
            implicitHeight: 22
            ToolTip.text: "Open the meeting link"
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            contentItem: Symbol { name: "arrow.up.right.square"; size: 13; color: root.secondaryText }
            onClicked: root.view.openMeetingLink(row.modelData.id)
        }
    }

    component DayList: ColumnLayout {
        id: dayList
        property string title
        property var rows: []
        visible: rows.length > 0
        spacing: 4
        Layout.fillWidth: true
        Label {
            text: dayList.title
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: root.tertiaryText
        }
        Repeater {
            model: KeptRows { rows: dayList.rows }
            delegate: MeetingRow {}
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12

        // Meetings: the connect prompt, or the featured card (or a state line) and the day lists.
        ColumnLayout {
            objectName: "connectPrompt"
            visible: root.view.signedIn && root.view.meetingsBlock !== "list"
            spacing: 8
            Layout.fillWidth: true
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Symbol { name: "calendar.badge.plus"; size: 16; color: root.brand }
                Caption {
                    objectName: "connectPromptText"
                    Layout.fillWidth: true
                    text: root.view.promptText
                }
            }
            Button {
                objectName: "connectButton"
                palette.button: Palette.raisedSurface
                palette.buttonText: Palette.text
                palette.mid: Palette.separator
                text: root.view.connectInFlight ? "" : root.view.promptTitle
                font.pixelSize: 11
                SmallSpinner {
                    anchors.centerIn: parent
                    visible: root.view.connectInFlight
                }
                onClicked: root.view.connectCalendar()
            }
        }

        RowLayout {
            objectName: "meetingsStateLine"
            visible: root.view.signedIn && root.view.meetingsBlock === "list" && root.view.stateLine !== ""
            spacing: 8
            Layout.fillWidth: true
            SmallSpinner {
                visible: root.view.stateLine === "loading"
                color: root.secondaryText
            }
            Symbol {
                visible: root.view.stateLine !== "loading"
                name: root.view.stateLine === "unavailable" ? "calendar" : "checkmark.circle"
                size: 14
                color: root.secondaryText
            }
            Label {
                objectName: "meetingsStateText"
                text: root.view.stateLine === "loading" ? "Loading your calendar…"
                    : root.view.stateLine === "unavailable" ? "Couldn't check your calendar just now"
                    : "No meetings today or tomorrow"
                font.pixelSize: root.view.stateLine === "loading" ? 11 : 12
                color: root.secondaryText
            }
        }

        Rectangle {
            id: card
            objectName: "featuredCard"
            readonly property var meeting: root.view.featured
            readonly property bool highlighted: meeting.highlighted === true
            visible: root.view.signedIn && root.view.meetingsBlock === "list" && meeting.id !== undefined
            Layout.fillWidth: true
            implicitHeight: cardColumn.implicitHeight + 24
            radius: 12
            color: root.tileFill
            border.width: highlighted ? 1 : 0.5
            border.color: highlighted ? Qt.rgba(229 / 255, 17 / 255, 149 / 255, 0.55) : Palette.separator

            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10

                RowLayout {
                    spacing: 10
                    Layout.fillWidth: true
                    Rectangle {
                        implicitWidth: 30
                        implicitHeight: 30
                        radius: 15
                        color: card.meeting.color !== undefined ? card.meeting.color : "transparent"
                        Symbol {
                            anchors.centerIn: parent
                            name: card.meeting.symbol !== undefined ? card.meeting.symbol : "phone.fill"
                            size: 14
                            color: Palette.onFill
                        }
                    }
                    // A column, not a layout: a layout kept the title's two-line height after its width settled on
                    // one line, and the buttons below covered the timing line.
                    Column {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            objectName: "featuredTitle"
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: card.meeting.title !== undefined ? card.meeting.title : ""
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: root.primaryText
                        }
                        Label {
                            objectName: "featuredTiming"
                            text: card.meeting.timing !== undefined ? card.meeting.timing : ""
                            font.pixelSize: 11
                            color: card.highlighted ? Palette.accent : root.secondaryText
                        }
                    }
                }

                // As tall as its tallest button holds, whatever the style pads a button with.
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    Button {
                        objectName: "joinButton"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        implicitHeight: Math.max(26, implicitContentHeight + topPadding + bottomPadding)
                        font.pixelSize: 11
                        palette.button: Palette.prominentFill
                        palette.buttonText: Palette.onFill
                        contentItem: RowLayout {
                            spacing: 4
                            Item { Layout.fillWidth: true }
                            Symbol { name: "arrow.up.right.square"; size: 12; color: Palette.onFill }
                            Label { text: "Join"; color: Palette.onFill; font.pixelSize: 11 }
                            Item { Layout.fillWidth: true }
                        }
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 8; visible: parent.visualFocus }
                        background: Rectangle { radius: 6; color: Palette.prominentFill }
                        onClicked: root.view.joinFeatured()
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        implicitHeight: Math.max(notetakerButton.implicitHeight, sendingRow.implicitHeight, sentRow.implicitHeight)
                        Button {
                            id: notetakerButton
                            objectName: "notetakerButton"
                            anchors.fill: parent
                            implicitHeight: Math.max(26, implicitContentHeight + topPadding + bottomPadding)
                            visible: card.meeting.dispatch === "idle" || card.meeting.dispatch === "failed"
                            font.pixelSize: 11
                            ToolTip.text: card.meeting.dispatch === "failed" ? card.meeting.dispatchMessage
                                                                            : "Send your Cortivane notetaker and open the meeting"
                            ToolTip.visible: hovered
                            ToolTip.delay: AppToolTip.delay
                            contentItem: RowLayout {
                                spacing: 4
                                Item { Layout.fillWidth: true }
                                Symbol { name: "video.badge.waveform"; size: 12; color: root.primaryText }
                                Label {
                                    objectName: "notetakerButtonText"
                                    text: card.meeting.dispatch === "failed" ? "Retry Notetaker" : "Send Notetaker"
                                    font.pixelSize: 11
                                    color: root.primaryText
                                }
                                Item { Layout.fillWidth: true }
                            }
                            ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 8; visible: parent.visualFocus }
                            background: Rectangle {
                                radius: 6
                                color: notetakerButton.down ? Palette.fill : Palette.raisedSurface
                                border.color: Palette.separator
                            }
                            onClicked: root.view.sendFeaturedNotetaker()
                        }
                        RowLayout {
                            id: sendingRow
                            objectName: "notetakerSending"
                            anchors.centerIn: parent
                            visible: card.meeting.dispatch === "dispatching"
                            spacing: 6
                            SmallSpinner { implicitWidth: 14; implicitHeight: 14 }
                            Label { text: "Sending…"; font.pixelSize: 11; color: root.primaryText }
                        }
                        RowLayout {
                            id: sentRow
                            objectName: "notetakerSent"
                            anchors.centerIn: parent
                            visible: card.meeting.dispatch === "sent"
                            spacing: 4
                            Symbol { name: "checkmark.circle.fill"; size: 12; color: Palette.success }
                            Label { text: "Notetaker sent"; font.pixelSize: 11; font.weight: Font.DemiBold; color: Palette.success }
                        }
                    }
                }

                Label {
                    objectName: "notetakerLine"
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: card.meeting.notetakerLine !== undefined ? card.meeting.notetakerLine : ""
                    font.pixelSize: 10
                    wrapMode: Text.WordWrap
                    color: root.tertiaryText
                }
            }
        }

        DayList {
            objectName: "todayList"
            title: "Today"
            rows: root.view.signedIn && root.view.meetingsBlock === "list" ? root.view.todayRows : []
        }
        DayList {
            objectName: "tomorrowList"
            title: "Tomorrow"
            rows: root.view.signedIn && root.view.meetingsBlock === "list" ? root.view.tomorrowRows : []
        }

        Divider { visible: root.view.signedIn }

        Loader {
            objectName: "focusPillPlace"
            active: root.view.signedIn && root.view.focusPill !== null
            visible: active
            Layout.fillWidth: true
            sourceComponent: FocusTimerPill { pill: root.view.focusPill }
        }

        RowLayout {
            objectName: "captureRow"
            visible: root.view.signedIn
            spacing: 8
            Layout.fillWidth: true
            Tile {
                objectName: "dictateTile"
                symbol: "text.cursor"
                title: root.view.dictationRunning ? "Finish" : "Dictate"
                onClicked: root.view.toggleDictation()
            }
            Tile {
                objectName: "meetingTile"
                symbol: root.view.meetingRecording ? "stop.fill" : "record.circle"
                title: root.view.meetingRecording ? "Stop" : "Meeting"
                tint: root.view.meetingRecording ? Palette.recording : root.brand
                onClicked: root.view.toggleMeeting()
            }
            Tile {
                objectName: "companionTile"
                visible: root.view.meetingRecording
                symbol: "paperclip"
                title: "Notes"
                tint: root.brand
                Accessible.name: root.view.companionButton
                ToolTip.visible: hovered
                ToolTip.text: root.view.companionButton
                onClicked: root.view.showCompanion()
            }
            Tile {
                objectName: "quickNoteTile"
                symbol: root.view.voiceNoteRecording ? "stop.fill" : "mic.fill"
                title: root.view.voiceNoteRecording ? "Stop" : "Quick note"
                tint: root.view.voiceNoteRecording ? Palette.recording : root.brand
                onClicked: root.view.toggleQuickNote()
            }
            Tile {
                objectName: "callTile"
                visible: root.view.callAvailable
                symbol: root.view.callActive ? "phone.down.fill" : "phone.fill"
                title: root.view.callActive ? "End call" : "Call Tuvo"
                tint: root.view.callActive ? Palette.recording : root.brand
                onClicked: root.view.toggleCall()
            }
            Tile {
                objectName: "openTile"
                symbol: "macwindow"
                title: "Open"
                tint: root.secondaryText
                onClicked: root.view.openMainWindow()
            }
        }

        ColumnLayout {
            objectName: "signInHint"
            visible: !root.view.signedIn
            spacing: 8
            Layout.fillWidth: true
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Symbol { name: "person.crop.circle.badge.exclamationmark"; size: 16; color: root.secondaryText }
                Caption {
                    Layout.fillWidth: true
                    text: "Sign in to Tuvo Cortivane to see meetings and capture notes."
                }
            }
            Button {
                objectName: "openAppButton"
                palette.button: Palette.raisedSurface
                palette.buttonText: Palette.text
                palette.mid: Palette.separator
                text: "Open Tuvo Cortivane"
                font.pixelSize: 11
                onClicked: root.view.openMainWindow()
            }
        }

        Divider {}

        RowLayout {
            objectName: "footer"
            Layout.fillWidth: true
            spacing: 6
            ToolButton {
                objectName: "islandToggle"
                visible: root.view.islandVisible || root.view.signedIn
                text: root.view.islandVisible ? "Hide widget" : "Show widget"
                font.pixelSize: 11
                palette.buttonText: root.secondaryText
                onClicked: root.view.toggleIsland()
            }
            ToolButton {
                objectName: "resetIsland"
                visible: root.view.islandVisible
                text: "Reset position"
                font.pixelSize: 11
                palette.buttonText: root.secondaryText
                onClicked: root.view.resetIslandPosition()
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "settingsButton"
                ToolTip.text: "Settings"
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                contentItem: Symbol { name: "gearshape"; size: 16; color: root.secondaryText }
                onClicked: root.view.openSettings()
            }
            ToolButton {
                objectName: "quitButton"
                ToolTip.text: "Quit Tuvo Cortivane"
                ToolTip.visible: hovered
                ToolTip.delay: AppToolTip.delay
                contentItem: Symbol { name: "power"; size: 16; color: root.secondaryText }
                onClicked: root.view.quit()
            }
        }
    }

    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: root.view.quit()
    }
}
