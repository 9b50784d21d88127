// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane.Dictation
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Explains once why dictations are only copied on this desktop and how to let them type themselves; turns
// into a confirmation as soon as typing for the user works. Return and Escape are "Not now" until then,
// Return is "Done" after.
Dialog {
    id: sheet
    objectName: "autoInsertSetupSheet"
    focus: true
    property AutoInsertSetupSheetState sheetState: AutoInsertSetupSheetState {}
    readonly property bool granted: sheetState.granted
    // Emitted however the sheet goes away.
    signal dismissed()

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 460
    padding: 24
    closePolicy: Popup.NoAutoClose
    onAboutToShow: sheetState.shown = true
    onOpened: content.forceActiveFocus()
    onClosed: {
        sheetState.shown = false
        dismissed()
    }

    Connections {
        target: sheet.sheetState
        function onFinished() { sheet.close() }
    }

    background: Rectangle {
        radius: 12
        color: Palette.window
        border.color: Palette.separator
    }

    component Step: RowLayout {
        id: step
        property int number
        property alias text: stepText.text
        Layout.fillWidth: true
        spacing: 10
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 18
            implicitHeight: 18
            radius: 9
            color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.12)
            Label {
                anchors.centerIn: parent
                text: step.number
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: Palette.accent
            }
        }
        Label {
            id: stepText
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Palette.secondaryText
        }
    }

    contentItem: ColumnLayout {
        id: content
        spacing: 18
        focus: true
        Keys.onReturnPressed: sheet.granted ? sheet.sheetState.done() : sheet.sheetState.notNow()
        Keys.onEnterPressed: sheet.granted ? sheet.sheetState.done() : sheet.sheetState.notNow()
        Keys.onEscapePressed: event => {
            // Once typing works nothing answers Escape; the key stays with the sheet either way.
            if (!sheet.granted)
                sheet.sheetState.notNow()
            event.accepted = true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Item {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 34
                implicitHeight: 34
                Symbol {
                    anchors.centerIn: parent
                    name: "text.cursor"
                    size: 24
                    color: Palette.accent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Label {
                    objectName: "autoInsertSetupTitle"
                    text: "Let dictation type for you"
                    font.family: "serif"
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                    color: Palette.text
                }
                Label {
                    objectName: "autoInsertSetupIntro"
                    Layout.fillWidth: true
                    text: sheet.sheetState.intro
                    wrapMode: Text.Wrap
                    color: Palette.secondaryText
                }
            }
        }

        Item {
            objectName: "autoInsertInstructions"
            visible: !sheet.granted
            Layout.fillWidth: true
            implicitHeight: steps.implicitHeight + 28
            CardSurface {
                anchors.fill: parent
                cornerRadius: 12
            }
            ColumnLayout {
                id: steps
                anchors.fill: parent
                anchors.margins: 14
                spacing: 10
                Label {
                    objectName: "autoInsertInstructionsHeading"
                    Layout.fillWidth: true
                    text: "This desktop does not let programs type for you:"
                    wrapMode: Text.Wrap
                    font.weight: Font.DemiBold
                    color: Palette.text
                }
                Step {
                    objectName: "autoInsertStep1"
                    number: 1
                    text: "Log out and pick an X11 session (“on Xorg”) at the login screen."
                }
                Step {
                    objectName: "autoInsertStep2"
                    number: 2
                    text: "Log in again — Tuvo Cortivane needs no other setting."
                }
                Step {
                    objectName: "autoInsertStep3"
                    number: 3
                    text: "Done — this window notices on its own. Until then, dictations are copied to the clipboard so nothing is ever lost."
                }
            }
        }

        Item {
            objectName: "autoInsertConfirmation"
            visible: sheet.granted
            Layout.fillWidth: true
            implicitHeight: confirmation.implicitHeight + 28
            CardSurface {
                anchors.fill: parent
                cornerRadius: 12
            }
            RowLayout {
                id: confirmation
                anchors.fill: parent
                anchors.margins: 14
                spacing: 10
                Symbol {
                    name: "checkmark.circle.fill"
                    size: 20
                    color: Palette.success
                }
                Label {
                    objectName: "autoInsertConfirmationText"
                    Layout.fillWidth: true
                    text: "Auto-insert is on — dictations now type themselves into the focused field."
                    wrapMode: Text.Wrap
                    color: Palette.text
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            ProminentButton {
                objectName: "autoInsertNotNow"
                visible: !sheet.granted
                text: "Not now"
                focusPolicy: Qt.NoFocus
                onClicked: sheet.sheetState.notNow()
            }
            ProminentButton {
                objectName: "autoInsertDone"
                visible: sheet.granted
                text: "Done"
                focusPolicy: Qt.NoFocus
                onClicked: sheet.sheetState.done()
            }
        }
    }
}
