import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Components

// The Account page: profile, support, version and update check, sign-out and account deletion.
Item {
    id: page
    property AccountSettingsPageState pageState: AccountSettingsPageState {}
    Component.onCompleted: pageState.appear()
    readonly property color secondary: Palette.secondaryText
    readonly property color danger: Palette.destructive

    objectName: "accountSettingsPage"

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

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width - 48
            x: 24
            spacing: 8

            Label { text: "Account"; font.pixelSize: 22; font.weight: Font.DemiBold; Layout.topMargin: 20 }

            SectionHeader { text: "Profile" }
            LoadFailureBanner {
                objectName: "accountProfileRead"
                Layout.fillWidth: true
                text: page.pageState.profileRead.sentence
                busy: page.pageState.profileRead.busy
                onRetry: page.pageState.profileRead.retry()
            }
            Label {
                objectName: "accountNotSignedIn"
                // Signed in without a profile, the line above says why it is not shown.
                visible: !page.pageState.hasProfile && !page.pageState.isAuthenticated
                text: "Not signed in"
                color: page.secondary
            }
            EditableProfileFieldRow {
                objectName: "accountNameRow"
                visible: page.pageState.hasProfile
                Layout.fillWidth: true
                label: "Name"
                placeholder: "Your name"
                rowState: page.pageState.nameRow
            }
            EditableProfileFieldRow {
                objectName: "accountUsernameRow"
                visible: page.pageState.hasProfile
                Layout.fillWidth: true
                label: "Username"
                placeholder: "Your username"
                rowState: page.pageState.usernameRow
            }
            RowLayout {
                visible: page.pageState.hasProfile
                Label { text: "Email"; Layout.preferredWidth: 90 }
                Label { objectName: "accountEmail"; text: page.pageState.email; color: page.secondary }
            }

            SectionHeader { text: "Support" }
            Button { objectName: "contactSupport"; text: "Contact Support"; onClicked: page.pageState.contactSupport() }
            Caption { text: "Questions, ideas or a bug to report? Write to us — we read every message." }

            SectionHeader { text: "About" }
            RowLayout {
                Label { text: "Version"; Layout.preferredWidth: 90 }
                Label { objectName: "accountVersion"; text: page.pageState.versionString; color: page.secondary }
            }
            Button {
                objectName: "checkForUpdates"
                text: "Check for Updates…"
                enabled: page.pageState.canCheckForUpdates
                onClicked: page.pageState.checkForUpdates()
            }

            SectionHeader { text: "Account Management" }
            RowLayout {
                spacing: 8
                Button {
                    objectName: "signOutButton"
                    text: "Sign Out"
                    enabled: page.pageState.isAuthenticated
                    onClicked: page.pageState.askToSignOut()
                }
                Button {
                    objectName: "deleteAccountButton"
                    text: "Delete Account"
                    enabled: page.pageState.isAuthenticated
                    palette.buttonText: enabled ? page.danger : page.secondary
                    onClicked: page.pageState.askToDeleteAccount()
                }
            }
            Label {
                objectName: "signOutError"
                visible: text !== ""
                text: page.pageState.signOutError
                color: page.danger
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "keyringNotice"
                visible: text !== ""
                text: page.pageState.keyringNotice
                color: page.secondary
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Caption {
                text: "Deleting your account removes all journal entries, tasks, focus sessions, projects and settings from our servers permanently."
            }
            Item { Layout.preferredHeight: 20 }
        }
    }

    SettingsConfirmation {
        objectName: "signOutConfirm"
        title: "Sign Out"
        message: page.pageState.signOutQuestion
        confirmTitle: page.pageState.signOutHasUnsavedEdits ? "Discard" : "Sign Out"
        otherTitle: page.pageState.signOutHasUnsavedEdits ? "Save Later" : ""
        shown: page.pageState.showSignOutConfirm
        onDismissed: page.pageState.dismissConfirmations()
        onConfirmed: page.pageState.signOutHasUnsavedEdits ? page.pageState.signOutDiscardingEdits()
                                                           : page.pageState.signOut()
        onOtherChosen: page.pageState.signOut()
    }
    SettingsConfirmation {
        objectName: "deleteConfirm"
        title: "Delete Account Permanently?"
        message: "⚠️ WARNING: This will PERMANENTLY delete your account and ALL your data including journal entries, tasks, focus sessions.\n\nThis action cannot be undone."
        confirmTitle: "Delete My Account"
        shown: page.pageState.showDeleteConfirm
        onDismissed: page.pageState.dismissConfirmations()
        onConfirmed: page.pageState.deleteAccount()
    }
    Item {
        anchors.fill: parent
        TitledDialog {
            id: errorAlert
            objectName: "deleteErrorAlert"
            anchors.centerIn: Overlay.overlay
            modal: true
            title: "Error"
            width: 400
            contentItem: Label { text: page.pageState.deleteError; wrapMode: Text.Wrap }
            footer: DialogFooter {
                Button { text: "OK"; onClicked: page.pageState.dismissErrors() }
            }
            onClosed: page.pageState.dismissErrors()
        }
        SheetPresenter { shown: page.pageState.deleteError !== ""; sheet: errorAlert }
    }

    Rectangle {
        objectName: "deletingOverlay"
        anchors.fill: parent
        visible: page.pageState.isDeleting
        color: Qt.rgba(Palette.shade.r, Palette.shade.g, Palette.shade.b, 0.3)
        // Takes every click while the deletion runs.
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true }
        ColumnLayout {
            anchors.centerIn: parent
            spacing: 12
            SmallSpinner { running: parent.visible; Layout.alignment: Qt.AlignHCenter; Layout.preferredWidth: 48; Layout.preferredHeight: 48 }
            Label { text: "Deleting account…"; color: Palette.onFill; Layout.alignment: Qt.AlignHCenter }
        }
    }
}
