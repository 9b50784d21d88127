import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Components

// The Notifications page: which events notify the user, how notifications arrive, and the daily brief
// by e-mail. The switches read and write the page state's working copy of the user's preferences.
Item {
    id: page
    property NotificationSettingsPageState pageState: NotificationSettingsPageState {}
    readonly property color secondary: Palette.secondaryText

    objectName: "notificationSettingsPage"
    Component.onCompleted: pageState.appeared()

    component SectionHeader: Label {
        font.weight: Font.DemiBold
        font.pixelSize: 13
        Layout.topMargin: 10
    }
    component PreferenceSwitch: RowLayout {
        id: row
        property alias label: caption.text
        property alias checked: toggle.checked
        property alias switchName: toggle.objectName
        property alias switchEnabled: toggle.enabled
        default property alias extra: column.data
        signal toggled(bool on)
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            // One line: a wrapping label reports the height of its words wrapped one by one before the row
            // gives it its width, which made the row taller than its line and set the switch off it.
            Label { id: caption; Layout.fillWidth: true; elide: Text.ElideRight; opacity: toggle.enabled ? 1 : 0.5 }
        }
        AppSwitch {
            id: toggle
            onToggled: row.toggled(checked)
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 24
                spacing: 8

                Label { text: "Notifications"; font.pixelSize: 22; font.weight: Font.DemiBold }

                SectionHeader { text: "In-App" }
                PreferenceSwitch {
                    label: "Collaboration requests"; switchName: "notifyConnectionRequestsSwitch"
                    checked: page.pageState.notifyConnectionRequests
                    onToggled: on => { page.pageState.notifyConnectionRequests = on; checked = Qt.binding(() => page.pageState.notifyConnectionRequests) }
                }
                PreferenceSwitch {
                    label: "Shares (entries & projects)"; switchName: "notifySharesSwitch"
                    checked: page.pageState.notifyShares
                    onToggled: on => { page.pageState.notifyShares = on; checked = Qt.binding(() => page.pageState.notifyShares) }
                }
                PreferenceSwitch {
                    label: "Tasks assigned to me"; switchName: "notifyTaskAssignmentsSwitch"
                    checked: page.pageState.notifyTaskAssignments
                    onToggled: on => { page.pageState.notifyTaskAssignments = on; checked = Qt.binding(() => page.pageState.notifyTaskAssignments) }
                }
                PreferenceSwitch {
                    label: "Task completions"; switchName: "notifyTaskCompletionsSwitch"
                    checked: page.pageState.notifyTaskCompletions
                    onToggled: on => { page.pageState.notifyTaskCompletions = on; checked = Qt.binding(() => page.pageState.notifyTaskCompletions) }
                }

                SectionHeader { text: "Delivery" }
                PreferenceSwitch {
                    label: "Push notifications"; switchName: "pushEnabledSwitch"
                    checked: page.pageState.pushEnabled
                    onToggled: on => { page.pageState.pushEnabled = on; checked = Qt.binding(() => page.pageState.pushEnabled) }
                }
                PreferenceSwitch {
                    label: "Email"; switchName: "emailEnabledSwitch"
                    checked: page.pageState.emailEnabled
                    onToggled: on => { page.pageState.emailEnabled = on; checked = Qt.binding(() => page.pageState.emailEnabled) }
                }

                SectionHeader { text: "Daily Focus Brief" }
                PreferenceSwitch {
                    label: "Email the daily brief"; switchName: "emailFocusBriefSwitch"
                    switchEnabled: page.pageState.emailEnabled
                    checked: page.pageState.emailFocusBrief
                    onToggled: on => { page.pageState.emailFocusBrief = on; checked = Qt.binding(() => page.pageState.emailFocusBrief) }
                    Label {
                        objectName: "focusBriefCaption"
                        Layout.fillWidth: true
                        text: page.pageState.emailEnabled
                              ? "Your morning brief always arrives as a notification. Turn this on to also get it by email."
                              : "Turn on Email above to enable this."
                        font.pixelSize: 11
                        color: page.secondary
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }
}
