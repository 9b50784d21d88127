import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Shell
import TuvoCortivane.Components

// Settings → Claude Code: the bridge switch and status, the claude tool and its token, the projects and
// the jobs started from Tuvo.
ScrollView {
    id: page
    property ClaudeCodeSettingsPageState pageState: null
    property ClaudeCodeGoogleSectionState googleState: null
    onGoogleStateChanged: if (googleState) googleState.load()
    readonly property color secondary: Palette.secondaryText

    objectName: "claudeCodeSettingsPage"
    contentWidth: availableWidth
    onPageStateChanged: if (pageState) pageState.load()
    Component.onCompleted: if (pageState) pageState.load()

    component SectionTitle: Label {
        font.pixelSize: 13
        font.weight: Font.DemiBold
        Layout.topMargin: 10
    }
    component Caption: Label {
        font.pixelSize: 11
        color: page.secondary
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    component ValueRow: RowLayout {
        property string label
        property string value
        Layout.fillWidth: true
        Label { text: parent.label }
        Item { Layout.fillWidth: true }
        Label { text: parent.value; color: page.secondary; elide: Text.ElideMiddle; Layout.maximumWidth: 420 }
    }

    // The margins of every settings page.
    ColumnLayout {
        x: 24
        width: page.availableWidth - 48
        spacing: 8

        Label {
            objectName: "claudeCodeTitle"
            text: "Claude Code"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            Layout.topMargin: 20
        }

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: "Let Tuvo reach Claude Code on this computer" }
                Caption {
                    text: "Your voice agent can catch you up on the chats of the projects below and start new ones. Nothing that changes code runs without your yes, and new work always goes on its own branch."
                }
            }
            AppSwitch {
                objectName: "bridgeSwitch"
                checked: page.pageState.enabled
                onToggled: page.pageState.enabled = checked
            }
        }
        ValueRow { label: "Status"; value: page.pageState.statusLine; objectName: "statusRow" }
        ValueRow { label: "Chats last read"; value: page.pageState.lastSyncText; visible: value !== "" }
        Label {
            text: page.pageState.lastError
            visible: text !== ""
            color: Palette.destructive
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        SectionTitle { text: "Claude Code on this computer" }
        ValueRow { label: "Installed"; value: page.pageState.installedText; visible: page.pageState.installed; objectName: "installedRow" }
        Label {
            objectName: "notInstalledText"
            text: page.pageState.installedText
            visible: !page.pageState.installed
            color: page.secondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        ValueRow { label: "Signed in"; value: page.pageState.signedInText; objectName: "signedInRow" }
        ColumnLayout {
            objectName: "tokenBlock"
            visible: page.pageState.showTokenBlock
            spacing: 6
            Layout.fillWidth: true
            Caption {
                text: "The desktop app has its own login. For the bridge, open a terminal, run the command below, sign in, and paste the token it prints."
            }
            RowLayout {
                Label { text: "claude setup-token"; font.family: "monospace" }
                Button { text: "Copy"; onClicked: page.pageState.copySetupCommand() }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    objectName: "tokenField"
                    Layout.fillWidth: true
                    placeholderText: "Paste the token"
                    echoMode: TextInput.Password
                    text: page.pageState.tokenDraft
                    onTextEdited: page.pageState.tokenDraft = text
                }
                Button {
                    objectName: "saveTokenButton"
                    text: "Save"
                    enabled: page.pageState.canSaveToken
                    onClicked: page.pageState.saveToken()
                }
                Button {
                    text: "Remove"
                    visible: page.pageState.hasToken
                    onClicked: page.pageState.removeToken()
                }
            }
            Label {
                objectName: "tokenError"
                text: page.pageState.tokenError
                visible: text !== ""
                color: Palette.destructive
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }

        SectionTitle { text: "Projects" }
        Label {
            objectName: "projectsCheckingText"
            text: "Checking…"
            visible: page.pageState.checkingProjects
            color: page.secondary
        }
        Label {
            objectName: "noProjectsText"
            text: "No projects yet. Add the folder of a repository you work on with Claude Code."
            visible: page.pageState.projects.length === 0 && !page.pageState.checkingProjects
            color: page.secondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Repeater {
            model: KeptRows { rows: page.pageState.projects }
            delegate: RowLayout {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    Label { text: modelData.name; font.weight: Font.Medium }
                    Label {
                        text: modelData.repoPath
                        font.pixelSize: 11
                        color: page.secondary
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }
                    Caption { text: modelData.aliases; visible: text !== "" }
                }
                Label { text: modelData.chats; font.pixelSize: 11; color: page.secondary; Layout.alignment: Qt.AlignTop }
                Button { text: "Edit"; onClicked: page.pageState.editProject(index); Layout.alignment: Qt.AlignTop }
            }
        }
        Repeater {
            model: KeptRows { rows: page.pageState.suggestions }
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Label { text: modelData.label; color: page.secondary }
                Item { Layout.fillWidth: true }
                Button { text: "Add"; onClicked: page.pageState.addRepositoryFolder(modelData.path) }
            }
        }
        Button {
            objectName: "addProjectButton"
            text: "Add Project…"
            onClicked: folderDialog.open()
        }
        Label {
            text: page.pageState.saveError
            visible: text !== ""
            color: Palette.destructive
            font.pixelSize: 11
        }
        Caption {
            text: "A project is a git repository. Chats the desktop app runs in its folder, worktrees included, show up under it."
        }

        Loader {
            objectName: "googleSection"
            active: page.googleState !== null
            visible: active && page.googleState.shown
            Layout.fillWidth: true
            sourceComponent: ClaudeCodeGoogleSection { sectionState: page.googleState }
        }

        SectionTitle { text: "Jobs started from Tuvo" }
        Repeater {
            model: KeptRows { rows: page.pageState.runningJobs }
            delegate: ColumnLayout {
                required property var modelData
                spacing: 2
                Layout.fillWidth: true
                Label { text: modelData.task; maximumLineCount: 2; wrapMode: Text.WordWrap; elide: Text.ElideRight; Layout.fillWidth: true }
                Caption { text: modelData.progress }
            }
        }
        Label {
            text: "None yet. Ask your voice agent to start one."
            visible: page.pageState.showNoJobs
            color: page.secondary
        }
        Repeater {
            model: KeptRows { rows: page.pageState.recentJobs }
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Label { text: modelData.task; elide: Text.ElideRight; Layout.fillWidth: true }
                Label { text: modelData.status; font.pixelSize: 11; color: page.secondary }
            }
        }
        Item { Layout.preferredHeight: 12 }
    }

    FileChooserRequest {
        id: folderDialog
        objectName: "repositoryFolderChooser"
        mode: FileChooserRequest.OpenFolder
        title: "Choose the folder of a git repository"
        acceptLabel: "Choose"
        onAccepted: (files) => page.pageState.addRepositoryFolder(decodeURIComponent(files[0].toString().replace(/^file:\/\//, "")))
    }

    Popup {
        focus: true
        objectName: "projectSheetPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: page.pageState.sheet !== null
        closePolicy: Popup.NoAutoClose
        padding: 0
        contentItem: ClaudeCodeProjectSheet {
            sheetState: page.pageState.sheet
        }
    }
}
