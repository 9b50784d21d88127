import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Components
import TuvoCortivane.Focus
import TuvoCortivane.Settings as App
import TuvoCortivane.Appearance as App

// The Notetaker page: the Google Calendar connection, the heads-up and the notetaker's values, and
// what happens during a call.
Item {
    id: page
    property CalendarSettingsPageState pageState: CalendarSettingsPageState {}
    readonly property color secondary: App.Palette.secondaryText
    // The palette's faintest text already: any fainter would not read.
    readonly property color tertiary: App.Palette.tertiaryText
    readonly property color danger: App.Palette.destructive

    objectName: "calendarSettingsPage"
    Component.onCompleted: pageState.loadCalendarStatus()
    // Closing the settings window hides it with this page in it: showing it again is a new appearance.
    Connections {
        target: page.Window.window
        function onVisibleChanged() {
            if (page.Window.window.visible && !page.pageState.isLoadingCalendarStatus)
                page.pageState.loadCalendarStatus()
        }
    }

    component SectionHeader: Label {
        font.weight: Font.DemiBold
        font.pixelSize: 13
        Layout.topMargin: 14
    }
    component Caption: Label {
        font.pixelSize: 11
        color: page.secondary
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    // The title and its explanation on the leading side of every control.
    component SettingLabel: ColumnLayout {
        property string title
        property string subtitle
        Layout.fillWidth: true
        spacing: 2
        Label { text: parent.title; Layout.fillWidth: true; wrapMode: Text.WordWrap }
        Caption { text: parent.subtitle }
    }
    component SwitchRow: RowLayout {
        id: switchRow
        property string title
        property string subtitle
        property bool checked
        property string switchName
        signal toggled(bool checked)
        Layout.fillWidth: true
        spacing: 12
        SettingLabel { title: switchRow.title; subtitle: switchRow.subtitle }
        AppSwitch {
            objectName: switchRow.switchName
            checked: switchRow.checked
            onToggled: {
                switchRow.toggled(checked)
                checked = Qt.binding(() => switchRow.checked)
            }
        }
    }
    component PickerRow: RowLayout {
        id: pickerRow
        property string title
        property string subtitle
        property var options: []
        property int currentIndex: -1
        property string pickerName
        signal activated(int index)
        Layout.fillWidth: true
        spacing: 12
        SettingLabel { title: pickerRow.title; subtitle: pickerRow.subtitle }
        ComboBox {
            objectName: pickerRow.pickerName
            model: pickerRow.options
            textRole: "label"
            currentIndex: pickerRow.currentIndex
            displayText: currentIndex < 0 ? "" : currentText
            Layout.preferredWidth: 210
            onActivated: index => {
                pickerRow.activated(index)
                currentIndex = Qt.binding(() => pickerRow.currentIndex)
            }
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width - 48
            x: 24
            spacing: 10

            Label { text: "Notetaker"; font.pixelSize: 22; font.weight: Font.DemiBold; Layout.topMargin: 20 }

            SectionHeader { text: "Google Calendar" }
            RowLayout {
                objectName: "calendarChecking"
                visible: page.pageState.isLoadingCalendarStatus
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                SmallSpinner { running: parent.visible; Layout.preferredWidth: 20; Layout.preferredHeight: 20 }
                Label { text: "Checking calendar connection..."; color: page.secondary }
            }
            ColumnLayout {
                objectName: "calendarConnected"
                visible: !page.pageState.isLoadingCalendarStatus && page.pageState.connected
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "Account"; Layout.fillWidth: true }
                    Label { objectName: "calendarAccount"; text: page.pageState.accountText; color: page.secondary }
                }
                Button {
                    objectName: "calendarDisconnect"
                    text: "Disconnect"
                    palette.buttonText: page.danger
                    onClicked: page.pageState.disconnectCalendar()
                }
            }
            ColumnLayout {
                objectName: "calendarNotConnected"
                visible: !page.pageState.isLoadingCalendarStatus && !page.pageState.connected
                Layout.fillWidth: true
                spacing: 6
                Item {
                    implicitWidth: connectButton.implicitWidth
                    implicitHeight: connectButton.implicitHeight
                    Button {
                        id: connectButton
                        objectName: "calendarConnect"
                        anchors.fill: parent
                        enabled: !page.pageState.isConnectingCalendar
                        text: page.pageState.isConnectingCalendar ? "" : "Connect Google Calendar"
                        implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, 200)
                        onClicked: page.pageState.connectCalendar()
                    }
                    // Beside the disabled button, not in it: a disabled spinner would not turn.
                    SmallSpinner {
                        objectName: "calendarConnectSpinner"
                        anchors.centerIn: parent
                        width: 20; height: 20
                        visible: page.pageState.isConnectingCalendar
                        running: visible
                    }
                }
                Caption {
                    text: "See your Meet, Zoom, and Teams calls and get a heads-up before each one — then choose how to capture it: record on this computer (recommended) or send the AI notetaker into the call."
                }
                Caption {
                    text: "No calendar needed to record a meeting — use the tray menu’s Meeting button anytime."
                    color: page.tertiary
                }
            }
            Caption {
                objectName: "calendarError"
                visible: text !== ""
                text: page.pageState.calendarError
                color: page.danger
            }

            SectionHeader { text: "Before a meeting" }
            ColumnLayout {
                objectName: "beforeMeetingSection"
                enabled: page.pageState.connected
                opacity: enabled ? 1 : 0.55
                Layout.fillWidth: true
                spacing: 10
                PickerRow {
                    pickerName: "alertLeadPicker"
                    title: "Notify before scheduled meetings start"
                    subtitle: "Choose when the heads-up card appears before a meeting on your calendar starts"
                    options: page.pageState.alertLeadOptions
                    currentIndex: page.pageState.alertLeadIndex
                    onActivated: index => page.pageState.alertLeadIndex = index
                }
                SwitchRow {
                    switchName: "nextMeetingSwitch"
                    // Only a tray shows it.
                    visible: TrayPresence.trayAvailable
                    title: "Show your next meeting in the tray"
                    subtitle: "Shows the meeting name and a countdown next to the Tuvo icon. Turning it off keeps the icon and its meeting menu."
                    checked: page.pageState.showNextMeetingInMenuBar
                    onToggled: checked => page.pageState.showNextMeetingInMenuBar = checked
                }
            }

            RowLayout {
                Layout.topMargin: 14
                Layout.alignment: Qt.AlignHCenter
                spacing: 6
                Label { text: "AI notetaker"; font.weight: Font.DemiBold; font.pixelSize: 13 }
                SmallSpinner {
                    objectName: "notetakerSaving"
                    visible: page.pageState.isSavingCalendarSettings
                    running: visible
                    Layout.preferredWidth: 14; Layout.preferredHeight: 14
                }
            }
            ColumnLayout {
                objectName: "notetakerSection"
                enabled: page.pageState.connected
                opacity: enabled ? 1 : 0.55
                Layout.fillWidth: true
                spacing: 10
                PickerRow {
                    pickerName: "autoJoinPicker"
                    title: "When a meeting starts"
                    subtitle: "“Ask me each time” lets you pick per meeting from the heads-up card. Always sending joins every call automatically, even while this computer is asleep."
                    options: [{ "label": "Ask me each time" }, { "label": "Always send the AI notetaker" }]
                    currentIndex: page.pageState.autoJoinEnabled ? 1 : 0
                    onActivated: index => page.pageState.autoJoinEnabled = index === 1
                }
                RowLayout {
                    visible: page.pageState.autoJoinEnabled
                    Layout.fillWidth: true
                    spacing: 12
                    SettingLabel {
                        title: "Notetaker joins " + page.pageState.leadTimeMinutes + " min before start"
                        subtitle: "How early the notetaker enters the call"
                    }
                    SpinBox {
                        objectName: "leadTimeStepper"
                        from: 0; to: 15; stepSize: 1
                        value: page.pageState.leadTimeMinutes
                        onValueModified: page.pageState.leadTimeMinutes = value
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Symbol { name: "record.circle"; color: App.Palette.accent; Layout.alignment: Qt.AlignTop }
                        Caption {
                            textFormat: Text.StyledText
                            text: "<b>Record on this computer</b> — private and free: your microphone plus the computer's audio, so both sides of the call are captured. Nothing joins the call. Needs this computer awake with the lid open."
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Symbol { name: "video.badge.waveform"; color: page.secondary; Layout.alignment: Qt.AlignTop }
                        Caption {
                            textFormat: Text.StyledText
                            text: "<b>AI notetaker</b> — joins the call as a visible participant, labels who said what, and records even when this computer is asleep or closed."
                        }
                    }
                }
            }

            SectionHeader { text: "During a call" }
            SwitchRow {
                switchName: "callDetectionSwitch"
                title: "Automatically detect any call"
                subtitle: "When Zoom, Viber, Slack, Discord or a browser starts using your microphone, a card offers to record the call on this computer. Nothing leaves this computer until you say record."
                checked: page.pageState.callDetectionEnabled
                onToggled: checked => page.pageState.callDetectionEnabled = checked
            }
            SwitchRow {
                visible: page.pageState.callDetectionEnabled
                switchName: "browserCallsSwitch"
                title: "Include browser calls"
                subtitle: "Meet, Zoom web and other calls running in Firefox, Chrome or another browser"
                checked: page.pageState.browsersEnabled
                onToggled: checked => page.pageState.browsersEnabled = checked
            }
            RowLayout {
                objectName: "mutedAppsRow"
                visible: page.pageState.callDetectionEnabled && page.pageState.mutedApps.length > 0
                Layout.fillWidth: true
                spacing: 12
                SettingLabel { title: "Muted apps"; subtitle: "Apps you told the card not to ask about again" }
                ColumnLayout {
                    Layout.alignment: Qt.AlignRight | Qt.AlignTop
                    spacing: 4
                    Repeater {
                        model: KeptRows { rows: page.pageState.mutedApps }
                        delegate: RowLayout {
                            required property var modelData
                            Layout.alignment: Qt.AlignRight
                            spacing: 6
                            Label { text: modelData.name; color: page.secondary }
                            Button {
                                objectName: "unmute_" + modelData.key
                                text: "Unmute"
                                font.pixelSize: 11
                                onClicked: page.pageState.unmuteApp(modelData.key)
                            }
                        }
                    }
                }
            }
            PickerRow {
                pickerName: "maxRecordingPicker"
                title: "Maximum recording length"
                subtitle: "A meeting recorded on this computer stops and saves automatically at this length, with a warning two minutes before"
                options: page.pageState.maxRecordingOptions
                currentIndex: page.pageState.maxRecordingIndex
                onActivated: index => page.pageState.maxRecordingIndex = index
            }
            SwitchRow {
                switchName: "stopWhenCallEndsSwitch"
                title: "Stop recording when a call ends"
                subtitle: "Stops and saves on its own once the call app releases the microphone, instead of asking first"
                checked: page.pageState.stopWhenCallEnds
                onToggled: checked => page.pageState.stopWhenCallEnds = checked
            }
            SwitchRow {
                switchName: "companionSwitch"
                title: "Open the meeting notes panel when recording starts"
                subtitle: "The panel for notes, files and links opens with every meeting recording. Off keeps it hidden — the ✎ button on the recording pill opens it when you want it."
                checked: page.pageState.companionOpensAutomatically
                onToggled: checked => page.pageState.companionOpensAutomatically = checked
            }
            Item { Layout.preferredHeight: 20 }
        }
    }
}
