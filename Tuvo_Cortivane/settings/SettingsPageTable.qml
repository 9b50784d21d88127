import QtQuick
import TuvoCortivane.Settings

// Which page each settings category shows, under its category's raw value.
QtObject {
    readonly property Component account: Component { AccountSettingsPage {} }
    readonly property Component startup: Component { StartupSettingsPage {} }
    readonly property Component people: Component { PeopleSettingsPage {} }
    readonly property Component team: Component { TeamSettingsPage {} }
    readonly property Component notifications: Component { NotificationSettingsPage {} }
    readonly property Component calendar: Component { CalendarSettingsPage {} }
    readonly property Component connectors: Component { ConnectorsSettingsPage {} }
    readonly property Component focusTimer: Component { FocusTimerSettingsPage {} }
    readonly property Component tuvoActions: Component { TuvoActionsSettingsPage {} }
    readonly property Component dictation: Component { DictationSettingsPage {} }
    readonly property Component readAloud: Component { ReadAloudSettingsPage {} }
    readonly property Component recording: Component { RecordingSettingsPage {} }
    readonly property Component appearance: Component { AppearanceSettingsPage {} }
    readonly property Component privacy: Component { PrivacySettingsPage {} }
    readonly property Component help: Component { HelpSettingsPage {} }
    readonly property Component claudeCode: Component {
        ClaudeCodeSettingsPage {
            pageState: ClaudeCodeSettingsPageState {}
            googleState: ClaudeCodeGoogleSectionState {}
        }
    }

    readonly property var pages: ({
        "account": account,
        "startup": startup,
        "people": people,
        "team": team,
        "notifications": notifications,
        "calendar": calendar,
        "connectors": connectors,
        "focusTimer": focusTimer,
        "tuvoActions": tuvoActions,
        "dictation": dictation,
        "readAloud": readAloud,
        "recording": recording,
        "appearance": appearance,
        "privacy": privacy,
        "help": help,
        "claudeCode": claudeCode
    })

    function page(category) {
        return pages[category] ?? null
    }
}
