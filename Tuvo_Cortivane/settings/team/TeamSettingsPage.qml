import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Components

// The Team page: the create form without a team, the owner's and the member's sections with one.
Item {
    id: page
    property TeamSettingsPageState pageState: TeamSettingsPageState {}
    readonly property color secondary: Palette.secondaryText
    readonly property color brand: Palette.accent
    readonly property color danger: Palette.destructive
    readonly property string kind: pageState.stateKind

    objectName: "teamSettingsPage"
    Component.onCompleted: pageState.appear()

    component SectionHeader: Label {
        font.weight: Font.DemiBold
        font.pixelSize: 13
        Layout.topMargin: 14
    }
    component ResultLines: ColumnLayout {
        spacing: 4
        Repeater {
            model: KeptRows { rows: page.pageState.results }
            delegate: RowLayout {
                required property var modelData
                spacing: 6
                Symbol { name: modelData.symbol; color: modelData.success ? Palette.success : Palette.warning }
                Label { text: modelData.email }
                Label { text: "— " + modelData.reason; color: page.secondary }
            }
        }
    }
    component MemberRows: ColumnLayout {
        id: memberRows
        property bool canRemove
        spacing: 6
        Repeater {
            model: KeptRows { rows: page.pageState.members }
            delegate: RowLayout {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    radius: 14
                    color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.18)
                    Label { anchors.centerIn: parent; text: modelData.initials; color: Palette.readableOn(page.brand, parent.color); font.pixelSize: 11; font.weight: Font.DemiBold }
                }
                ColumnLayout {
                    spacing: 0
                    Label { text: modelData.name }
                    Label { visible: modelData.email !== ""; text: modelData.email; color: page.secondary; font.pixelSize: 11 }
                }
                Item { Layout.fillWidth: true }
                Label { visible: modelData.isOwner; text: "Owner"; color: page.secondary }
                Button {
                    objectName: "removeMember_" + index
                    visible: memberRows.canRemove && !modelData.isOwner
                    text: "Remove"
                    palette.buttonText: page.danger
                    onClicked: page.pageState.removeMember(index)
                }
            }
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width - 48
            x: 24
            spacing: 8

            Label { text: "Team"; font.pixelSize: 22; font.weight: Font.DemiBold; Layout.topMargin: 20 }

            RowLayout {
                visible: page.pageState.errorText !== ""
                spacing: 6
                Symbol { name: "exclamationmark.triangle"; color: Palette.destructive }
                Label { objectName: "teamError"; text: page.pageState.errorText; color: Palette.destructive; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            }

            Label {
                visible: page.kind === "unknown"
                text: "Sign in to create a team."
                color: page.secondary
            }

            // No team: the create form.
            ColumnLayout {
                objectName: "teamCreateForm"
                visible: page.kind === "noTeam"
                Layout.fillWidth: true
                spacing: 8
                Label { text: "Invite your team to join you on Tuvo"; font.weight: Font.DemiBold; font.pixelSize: 15 }
                Repeater {
                    model: KeptRows { rows: page.pageState.drafts }
                    delegate: TextField {
                        required property string modelData
                        required property int index
                        objectName: "teamDraft_" + index
                        Layout.fillWidth: true
                        placeholderText: "Enter email"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                        text: modelData
                        onTextEdited: page.pageState.setDraft(index, text)
                        onAccepted: page.pageState.submitDrafts()
                    }
                }
                Button {
                    objectName: "teamAddMore"
                    visible: page.pageState.canAddMore
                    text: "Add more"
                    flat: true
                    contentItem: RowLayout {
                        spacing: 4
                        Symbol { name: "plus"; color: page.brand }
                        Label { text: "Add more"; color: page.brand }
                    }
                    onClicked: page.pageState.addDraft()
                }
                ResultLines { visible: page.kind === "noTeam" }
                ProminentButton {
                    objectName: "teamContinue"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Continue"
                    highlighted: true
                    enabled: page.pageState.canContinue
                    onClicked: page.pageState.submitDrafts()
                }
            }

            // Owner.
            ColumnLayout {
                objectName: "teamOwnerSections"
                visible: page.kind === "owner"
                Layout.fillWidth: true
                spacing: 8
                SectionHeader { text: "Your team" }
                RowLayout {
                    Layout.fillWidth: true
                    TextField {
                        objectName: "teamNameField"
                        Layout.fillWidth: true
                        placeholderText: "Team name"
                        text: page.pageState.nameDraft
                        onTextEdited: page.pageState.nameDraft = text
                        onAccepted: page.pageState.saveName()
                    }
                    Button {
                        objectName: "teamSaveName"
                        visible: page.pageState.showSave
                        text: "Save"
                        onClicked: page.pageState.saveName()
                    }
                }
                SectionHeader { text: "Members" }
                MemberRows { canRemove: true; Layout.fillWidth: true }
                SectionHeader { visible: page.pageState.invites.length > 0; text: "Pending invites" }
                Repeater {
                    model: KeptRows { rows: page.pageState.invites }
                    delegate: RowLayout {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        ColumnLayout {
                            spacing: 0
                            Label { text: modelData.email }
                            Label { text: modelData.invited; color: page.secondary; font.pixelSize: 11 }
                        }
                        Item { Layout.fillWidth: true }
                        Button { objectName: "resendInvite_" + index; text: "Resend"; onClicked: page.pageState.resendInvite(index) }
                        Button {
                            objectName: "revokeInvite_" + index
                            text: "Revoke"
                            palette.buttonText: page.danger
                            onClicked: page.pageState.revokeInvite(index)
                        }
                    }
                }
                SectionHeader { text: "Invite more" }
                RowLayout {
                    Layout.fillWidth: true
                    TextField {
                        objectName: "teamMoreEmail"
                        Layout.fillWidth: true
                        placeholderText: "Enter email"
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                        text: page.pageState.moreEmail
                        onTextEdited: page.pageState.moreEmail = text
                        onAccepted: page.pageState.sendMore()
                    }
                    Button {
                        objectName: "teamSend"
                        text: "Send"
                        enabled: page.pageState.canSend
                        onClicked: page.pageState.sendMore()
                    }
                }
                ResultLines { visible: page.kind === "owner" }
                Button {
                    objectName: "teamDelete"
                    Layout.topMargin: 14
                    text: "Delete team"
                    palette.buttonText: page.danger
                    onClicked: page.pageState.askToDelete()
                }
            }

            // Member.
            ColumnLayout {
                objectName: "teamMemberSections"
                visible: page.kind === "member"
                Layout.fillWidth: true
                spacing: 8
                Label { text: "You're on " + page.pageState.teamName; font.weight: Font.DemiBold; font.pixelSize: 15; Layout.topMargin: 8 }
                SectionHeader { text: "Members" }
                MemberRows { canRemove: false; Layout.fillWidth: true }
                Button {
                    objectName: "teamLeave"
                    Layout.topMargin: 14
                    text: "Leave team"
                    palette.buttonText: page.danger
                    onClicked: page.pageState.askToLeave()
                }
            }
            Item { Layout.preferredHeight: 20 }
        }
    }

    SettingsConfirmation {
        objectName: "teamDeleteConfirm"
        title: "Delete this team?"
        message: "Members keep their connections with you. Pending invites are cancelled."
        confirmTitle: "Delete team"
        shown: page.pageState.confirmDelete
        onDismissed: page.pageState.dismissConfirmations()
        onConfirmed: page.pageState.deleteTeam()
    }
    SettingsConfirmation {
        objectName: "teamLeaveConfirm"
        title: page.pageState.leaveTitle
        message: "You keep your connections with the team's members."
        confirmTitle: "Leave team"
        shown: page.pageState.confirmLeave
        onDismissed: page.pageState.dismissConfirmations()
        onConfirmed: page.pageState.leaveTeam()
    }
}
