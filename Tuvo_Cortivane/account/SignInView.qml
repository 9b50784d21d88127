import TuvoCortivane.Account
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The whole main window while nobody is signed in: sign in or create an account with a code by e-mail,
// or through the browser with Apple or Google.
Item {
    id: root
    objectName: "signInView"
    property SignInViewState model: SignInViewState {}

    implicitWidth: 520
    implicitHeight: 560

    Connections {
        target: root.model
        function onFocusEmailField() { emailPhase.reveal().field.forceActiveFocus() }
        function onFocusCodeField() { codePhase.reveal().field.forceActiveFocus() }
    }

    Rectangle { anchors.fill: parent; color: Palette.window }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 380)
        spacing: 14

        Symbol {
            objectName: "signInSymbol"
            Layout.alignment: Qt.AlignHCenter
            name: root.model.symbolName
            size: 56
            color: Palette.accent
        }

        Label {
            objectName: "signInTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.model.title
            font.pixelSize: 26
            font.weight: Font.DemiBold
            color: Palette.text
            wrapMode: Text.WordWrap
        }

        Label {
            objectName: "signInSubtitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.model.subtitle
            color: Palette.secondaryText
            wrapMode: Text.WordWrap
        }

        // choose
        ColumnLayout {
            objectName: "choosePhase"
            visible: root.model.phaseName === "choose"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            spacing: 10

            SignInChoiceButton {
                objectName: "createAccountButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 260
                text: "Create account"
                highlighted: true
                onClicked: root.model.chooseCreateAccount()
            }
            LinkButton {
                objectName: "haveAccountButton"
                Layout.alignment: Qt.AlignHCenter
                text: "I already have an account"
                onClicked: root.model.chooseSignIn()
            }
            Rectangle { Layout.alignment: Qt.AlignHCenter; width: 120; height: 1; color: Palette.separator }
            SignInChoiceButton {
                objectName: "appleButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 260
                enabled: !root.model.isWaitingForBrowser
                text: "Continue with Apple"
                contentItem: Item {
                    implicitWidth: appleButtonRow.implicitWidth
                    implicitHeight: appleButtonRow.implicitHeight
                    Row {
                        id: appleButtonRow
                        anchors.centerIn: parent
                        spacing: 8
                        Symbol {
                            objectName: "appleButtonSymbol"
                            anchors.verticalCenter: parent.verticalCenter
                            name: "apple.logo"
                            size: 16
                            color: Palette.text
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Continue with Apple"
                            color: Palette.text
                        }
                    }
                }
                onClicked: root.model.continueWithApple()
            }
            SignInChoiceButton {
                objectName: "googleButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 260
                enabled: !root.model.isWaitingForBrowser
                text: "Continue with Google"
                contentItem: Item {
                    implicitWidth: googleButtonRow.implicitWidth
                    implicitHeight: googleButtonRow.implicitHeight
                    Row {
                        id: googleButtonRow
                        anchors.centerIn: parent
                        spacing: 8
                        Symbol {
                            objectName: "googleButtonSymbol"
                            anchors.verticalCenter: parent.verticalCenter
                            name: "globe"
                            size: 16
                            color: Palette.text
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Continue with Google"
                            color: Palette.text
                        }
                    }
                }
                onClicked: root.model.continueWithGoogle()
            }
            Label {
                objectName: "browserWaitingText"
                visible: root.model.isWaitingForBrowser
                Layout.preferredWidth: 380
                Layout.alignment: Qt.AlignHCenter
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                color: Palette.secondaryText
                text: root.model.browserWaitingText
            }
        }

        // email. The phases after the first are made the first time they show, and kept: the window's first
        // frame does not wait for them.
        FirstShowLoader {
            id: emailPhase
            shown: root.model.phaseName === "email"
            Layout.alignment: Qt.AlignHCenter
            sourceComponent: ColumnLayout {
                objectName: "emailPhase"
                readonly property Item field: emailField
                spacing: 10

                TextField {
                    id: emailField
                    objectName: "emailField"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 260
                    placeholderText: "you@example.com"
                    enabled: !root.model.isWorking
                    text: root.model.email
                    onTextEdited: root.model.email = text
                    onAccepted: root.model.submitEmail()
                }
                ProminentButton {
                    objectName: "sendCodeButton"
                    Layout.alignment: Qt.AlignHCenter
                    highlighted: true
                    text: root.model.emailButtonText
                    enabled: !root.model.isWorking && root.model.isValidEmail
                    onClicked: root.model.submitEmail()
                }
                LinkButton {
                    objectName: "backButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Back"
                    enabled: !root.model.isWorking
                    onClicked: root.model.backToChoose()
                }
            }
        }

        // confirmNew
        FirstShowLoader {
            id: confirmPhase
            shown: root.model.phaseName === "confirmNew"
            Layout.alignment: Qt.AlignHCenter
            sourceComponent: ColumnLayout {
                objectName: "confirmPhase"
                spacing: 10

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: Math.min(confirmedEmail.implicitWidth + 24, 380)
                    implicitHeight: confirmedEmail.implicitHeight + 12
                    radius: 6
                    color: Palette.fill
                    TextEdit {
                        id: confirmedEmail
                        objectName: "confirmedEmail"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, 356)
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        horizontalAlignment: TextEdit.AlignHCenter
                        text: root.model.email
                        font.pixelSize: 17
                        font.weight: Font.Medium
                        color: Palette.text
                    }
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Button {
                        objectName: "changeEmailButton"
                        text: "Change email"
                        enabled: !root.model.isWorking
                        onClicked: root.model.changeEmail()
                    }
                    ProminentButton {
                        objectName: "confirmCreateButton"
                        text: "Create account"
                        highlighted: true
                        enabled: !root.model.isWorking
                        onClicked: root.model.confirmCreateAccount()
                    }
                }
                LinkButton {
                    objectName: "signInInsteadButton"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Already have an account? Sign in instead"
                    enabled: !root.model.isWorking
                    onClicked: root.model.chooseSignIn()
                }
            }
        }

        // code
        FirstShowLoader {
            id: codePhase
            shown: root.model.phaseName === "code"
            Layout.alignment: Qt.AlignHCenter
            sourceComponent: ColumnLayout {
                objectName: "codePhase"
                readonly property Item field: codeField
                spacing: 10

                TextField {
                    id: codeField
                    objectName: "codeField"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 140
                    horizontalAlignment: Text.AlignHCenter
                    placeholderText: "123456"
                    font.family: "monospace"
                    enabled: !root.model.isWorking
                    text: root.model.code
                    onTextEdited: root.model.sanitizeCode(text)
                    onAccepted: root.model.verifyCode()
                }
                ProminentButton {
                    objectName: "verifyButton"
                    Layout.alignment: Qt.AlignHCenter
                    highlighted: true
                    text: "Verify"
                    enabled: root.model.canVerify
                    onClicked: root.model.verifyCode()
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    LinkButton {
                        objectName: "resendButton"
                        text: root.model.resendButtonText
                        enabled: !root.model.isWorking && !root.model.didResend
                        onClicked: root.model.resendCode()
                    }
                    LinkButton {
                        objectName: "differentEmailButton"
                        text: "Use a different email"
                        enabled: !root.model.isWorking
                        onClicked: root.model.useDifferentEmail()
                    }
                }
            }
        }

        SmallSpinner {
            objectName: "workingIndicator"
            Layout.alignment: Qt.AlignHCenter
            visible: root.model.isWorking
            running: visible
            implicitWidth: 24
            implicitHeight: 24
        }

        Label {
            objectName: "signInError"
            Layout.fillWidth: true
            visible: root.model.errorMessage.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            color: Palette.destructive
            text: root.model.errorMessage
        }
    }
}
