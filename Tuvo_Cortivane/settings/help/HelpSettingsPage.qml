import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Onboarding
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The Help & Feedback page: the user's shortcuts, the feedback form, support and roadmap links, and the
// About block with the version, the policies and the diagnostics copy.
Item {
    id: page
    property HelpSettingsPageState pageState: HelpSettingsPageState {}

    objectName: "helpSettingsPage"
    Component.onCompleted: pageState.appear()

    // A whole-row button to an outside address: symbol, title with an optional subtitle, and an arrow.
    component LinkRow: ItemDelegate {
        id: link
        property string title
        property string subtitle
        property string symbol
        Layout.fillWidth: true
        padding: 4
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 8; visible: parent.visualFocus }
        background: Rectangle { radius: 6; color: link.hovered ? Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.05) : "transparent" }
        contentItem: RowLayout {
            spacing: 10
            Symbol { name: link.symbol; size: 16; color: Palette.secondaryText; Layout.preferredWidth: 18 }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Label { text: link.title; color: Palette.text; Layout.fillWidth: true; elide: Text.ElideRight }
                Label {
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    visible: link.subtitle !== ""
                    text: link.subtitle
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
            }
            Symbol { name: "arrow.up.right"; size: 12; color: Palette.tertiaryText }
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth - 48
            x: 24
            spacing: 8

            Label { text: "Help & Feedback"; font.pixelSize: 22; font.weight: Font.DemiBold; color: Palette.text; Layout.topMargin: 24 }

            SettingsSection {
                // Where no key reaches the app the sheet names the commands to run.
                title: ShortcutLabels.isCommand(page.pageState.noteShortcut) ? "Your commands" : "Your shortcuts"
                Layout.fillWidth: true
                CheatSheetView {
                    objectName: "helpCheatSheet"
                    Layout.fillWidth: true
                    dictationKey: page.pageState.dictationKey
                    dictationTitle: page.pageState.dictationTitle
                    dictationIsHeld: page.pageState.dictationIsHeld
                    noteShortcut: page.pageState.noteShortcut
                    meetingShortcut: page.pageState.meetingShortcut
                }
                Row {
                    spacing: 8
                    Button {
                        objectName: "practiceDictation"
                        text: "Practice dictation"
                        font.pixelSize: 12
                        onClicked: page.pageState.startPractice("dictation")
                    }
                    Button {
                        objectName: "practiceQuickNote"
                        text: "Practice a quick note"
                        font.pixelSize: 12
                        onClicked: page.pageState.startPractice("quickNote")
                    }
                }
            }

            SettingsSection {
                objectName: "helpSignInNotice"
                visible: page.pageState.showsSignInNotice
                Layout.fillWidth: true
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    Symbol { name: "person.crop.circle.badge.questionmark"; size: 16; color: Palette.secondaryText }
                    Label {
                        text: "Sign in to send feedback — so we can reply, and so you can track what you've raised."
                        color: Palette.secondaryText
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            SettingsSection {
                title: "Tell us something"
                Layout.fillWidth: true
                FeedbackForm { formState: page.pageState.feedback; shortcutsEnabled: page.visible }
            }

            SettingsSection {
                title: "Get help"
                Layout.fillWidth: true
                LinkRow {
                    objectName: "emailSupportRow"
                    title: "Email support"
                    subtitle: page.pageState.supportAddress
                    symbol: "envelope"
                    onClicked: page.pageState.emailSupport()
                }
                LinkRow {
                    objectName: "roadmapRow"
                    title: "See what's planned"
                    subtitle: "Browse and vote on ideas from everyone else"
                    symbol: "map"
                    onClicked: page.pageState.openRoadmap()
                }
            }

            SettingsSection {
                title: "About"
                Layout.fillWidth: true
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "Version"; color: Palette.text; Layout.fillWidth: true }
                    Label { objectName: "helpVersion"; text: page.pageState.versionString; color: Palette.secondaryText }
                }
                LinkRow {
                    objectName: "privacyPolicyRow"
                    title: "Privacy Policy"
                    symbol: "hand.raised"
                    onClicked: page.pageState.openPrivacyPolicy()
                }
                LinkRow {
                    objectName: "termsRow"
                    title: "Terms of Service"
                    symbol: "doc.text"
                    onClicked: page.pageState.openTerms()
                }
                Button {
                    objectName: "copyDiagnostics"
                    text: "Copy diagnostics"
                    onClicked: page.pageState.copyDiagnostics()
                }
            }
            Item { Layout.preferredHeight: 16 }
        }
    }

    HelpPracticeSheet { pageState: page.pageState }
}
