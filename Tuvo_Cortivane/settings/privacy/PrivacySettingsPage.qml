import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The Privacy page: analytics consent, the recording and dictation flags, the dictation history's
// deletion and the export of everything; outcomes show under the export row.
Item {
    id: page
    property PrivacySettingsPageState pageState: PrivacySettingsPageState {}

    objectName: "privacySettingsPage"
    Component.onCompleted: pageState.appear()

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth - 48
            x: 24
            spacing: 8

            Label { text: "Privacy"; font.pixelSize: 22; font.weight: Font.DemiBold; color: Palette.text; Layout.topMargin: 24 }

            SettingsSection {
                title: "Privacy"
                Layout.fillWidth: true
                SettingsTitledRow {
                    title: "Share anonymous analytics"
                    caption: "Feature usage only — never the content of your notes or recordings."
                    AppSwitch {
                        objectName: "analyticsSwitch"
                        checked: page.pageState.analyticsConsent
                        onToggled: page.pageState.analyticsConsent = checked
                    }
                }
            }

            SettingsSection {
                title: "Recordings"
                Layout.fillWidth: true
                SettingsTitledRow {
                    title: "Delete recordings after transcription"
                    caption: "Keeps the transcript and summary. The audio file is removed from our servers as soon as processing completes, on every device."
                    AppSwitch {
                        objectName: "deleteAudioSwitch"
                        checked: page.pageState.deleteAudioAfterTranscription
                        onToggled: page.pageState.setDeleteAudioAfterTranscription(checked)
                    }
                }
            }

            SettingsSection {
                title: "Dictation"
                Layout.fillWidth: true
                SettingsTitledRow {
                    title: "Sync dictation history"
                    caption: page.pageState.syncExplanation
                    AppSwitch {
                        objectName: "cloudSyncSwitch"
                        checked: page.pageState.dictationCloudSync
                        onToggled: page.pageState.setDictationCloudSync(checked)
                    }
                }
                SettingsTitledRow {
                    title: "Delete dictation history"
                    caption: "Removes every dictation transcript, both on this computer and any stored on our servers."
                    Button {
                        objectName: "deleteHistoryButton"
                        text: page.pageState.isClearingHistory ? "Deleting…" : "Delete…"
                        enabled: !page.pageState.isClearingHistory
                        palette.buttonText: enabled ? Palette.destructive : Palette.secondaryText
                        onClicked: page.pageState.askToDeleteHistory()
                    }
                }
            }

            SettingsSection {
                title: "Your data"
                Layout.fillWidth: true
                SettingsTitledRow {
                    title: "Export everything"
                    caption: "Notes, transcripts, tasks and projects as JSON and Markdown."
                    Button {
                        objectName: "exportButton"
                        text: page.pageState.isExporting ? "Exporting…" : "Export…"
                        enabled: !page.pageState.isExporting
                        onClicked: page.pageState.exportEverything()
                    }
                }
                Label {
                    objectName: "exportProgress"
                    visible: page.pageState.isExporting && text !== ""
                    text: page.pageState.exportProgress
                    font.pixelSize: 11
                    color: Palette.secondaryText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "privacyStatus"
                    visible: text !== ""
                    text: page.pageState.statusMessage
                    font.pixelSize: 11
                    color: Palette.secondaryText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "privacyError"
                    visible: text !== ""
                    text: page.pageState.errorMessage
                    font.pixelSize: 11
                    color: Palette.destructive
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            Item { Layout.preferredHeight: 16 }
        }
    }

    SettingsConfirmation {
        objectName: "deleteHistoryConfirm"
        title: "Delete dictation history?"
        message: "Every dictation transcript is deleted permanently, on this computer and on our servers. Those days stop counting toward your activity map and streak. Your notes and recordings are not affected."
        confirmTitle: "Delete"
        shown: page.pageState.confirmClearHistory
        onDismissed: page.pageState.dismissDeleteHistory()
        onConfirmed: page.pageState.deleteDictationHistory()
    }
}
