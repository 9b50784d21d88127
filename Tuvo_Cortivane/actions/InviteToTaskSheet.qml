import TuvoCortivane.Actions
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The content of the sheet that invites someone to a task by e-mail and hands the task to them. The
// presenter gives the state (with its sending operation) and closes the sheet on dismissRequested.
FocusScope {
    id: root
    property InviteToTaskSheetState sheet: null

    implicitWidth: 380
    implicitHeight: column.implicitHeight + 40
    width: 380
    focus: true

    Keys.onEscapePressed: if (root.sheet) root.sheet.cancel()

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 14

        Label {
            objectName: "inviteTitle"
            text: qsTr("Invite and assign")
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Palette.text
        }

        Label {
            objectName: "inviteExplanation"
            text: root.sheet ? root.sheet.explanation : ""
            font.pixelSize: 13
            color: Palette.secondaryText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        TextField {
            id: emailField
            objectName: "inviteEmailField"
            focus: true
            placeholderText: "name@example.com"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            text: root.sheet ? root.sheet.email : ""
            onTextEdited: if (root.sheet) root.sheet.email = text
            onAccepted: if (root.sheet) root.sheet.submit()
            Keys.onEscapePressed: if (root.sheet) root.sheet.cancel()
            Layout.fillWidth: true
        }

        Label {
            objectName: "inviteError"
            visible: root.sheet !== null && root.sheet.hasError
            text: root.sheet ? root.sheet.error : ""
            font.pixelSize: 11
            color: Palette.destructive
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "inviteCancelButton"
                text: qsTr("Cancel")
                onClicked: if (root.sheet) root.sheet.cancel()
            }
            ProminentButton {
                objectName: "inviteSendButton"
                text: root.sheet ? root.sheet.sendTitle : qsTr("Send")
                highlighted: true
                enabled: root.sheet !== null && root.sheet.canSend
                onClicked: root.sheet.submit()
            }
        }
    }
}
