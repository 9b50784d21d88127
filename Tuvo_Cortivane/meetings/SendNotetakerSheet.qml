// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane.Meetings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Sends the meeting notetaker to a pasted Google Meet, Zoom or Teams link. Every presentation starts with
// empty fields; a request that runs on after the sheet closed still reloads the notes.
Dialog {
    focus: true
    id: sheet
    objectName: "sendNotetakerSheet"
    property SendNotetakerSheetState form: SendNotetakerSheetState {}
    property UpcomingMeetingsSectionState meetings: UpcomingMeetingsSectionState { tickInterval: 30 }
    // Emitted however the sheet goes away.
    signal dismissed()

    modal: true
    anchors.centerIn: Overlay.overlay
    // Never past the window's edges: a day of meetings scrolls inside.
    width: Math.min(460, Overlay.overlay ? Overlay.overlay.width - 32 : 460)
    height: Math.min(620, Overlay.overlay ? Overlay.overlay.height - 32 : 620)
    padding: 0
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: {
        form.reset()
        meetings.appear()
        focusLater.restart()
    }
    onClosed: {
        meetings.disappear()
        dismissed()
    }

    // Keeps a focused field in view when today's meetings push the form down.
    function reveal(item) {
        const flick = scroller.contentItem
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top - 8)
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = top + item.height - flick.height + 8
    }

    Timer {
        id: focusLater
        interval: 200
        onTriggered: linkField.forceActiveFocus()
    }

    background: Rectangle {
        radius: 12
        color: Palette.window
        border.color: Palette.separator
    }

    contentItem: ScrollView {
        id: scroller
        clip: true
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 18

            // Padding 24 on every side.
            Item { Layout.preferredHeight: 6 }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 8
                Symbol { name: "video.fill"; size: 22; color: Palette.accent }
                Label {
                    objectName: "sheetTitle"
                    text: "Send Notetaker"
                    font.pixelSize: 22
                    font.weight: Font.Bold
                    color: Palette.accent
                }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    objectName: "closeButton"
                    implicitWidth: 22
                    implicitHeight: 22
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                    Accessible.name: "Close"
                    contentItem: Symbol { name: "xmark.circle.fill"; size: 20; color: Palette.secondaryText }
                    onClicked: sheet.close()
                }
            }

            UpcomingMeetingsSection {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                sectionState: sheet.meetings
                scroller: scroller.contentItem
            }

            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                text: "Paste a Google Meet, Zoom, or Teams link. Your Cortivane bot joins the call, records it, and turns the meeting into a note with summary and action items."
                font.pixelSize: 13
                color: Palette.secondaryText
                wrapMode: Text.Wrap
            }

            // The success card replaces the form for the rest of the sheet's life.
            Rectangle {
                objectName: "successCard"
                visible: sheet.form.hasSucceeded
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                implicitHeight: successColumn.implicitHeight + 36
                color: "transparent"

                GlassCard {
                    anchors.fill: parent
                    cornerRadius: 16
                }

                ColumnLayout {
                    id: successColumn
                    anchors.fill: parent
                    anchors.margins: 18
                    spacing: 14
                    Symbol {
                        Layout.alignment: Qt.AlignHCenter
                        name: "checkmark.circle.fill"
                        size: 40
                        color: Palette.success
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Notetaker dispatched"
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Palette.text
                    }
                    Label {
                        objectName: "successDetail"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: sheet.form.successDetail
                        font.pixelSize: 13
                        color: Palette.secondaryText
                        wrapMode: Text.Wrap
                    }
                    ProminentButton {
                        objectName: "doneButton"
                        Layout.alignment: Qt.AlignHCenter
                        text: "Done"
                        onClicked: sheet.close()
                    }
                }
            }

            ColumnLayout {
                objectName: "form"
                visible: !sheet.form.hasSucceeded
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 14

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    RowLayout {
                        spacing: 8
                        Label {
                            text: "Meeting link"
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Palette.secondaryText
                        }
                        // The platform badge, while the link is recognised.
                        Rectangle {
                            objectName: "platformBadge"
                            visible: sheet.form.platformName !== ""
                            implicitWidth: badgeRow.implicitWidth + 16
                            implicitHeight: badgeRow.implicitHeight + 6
                            radius: height / 2
                            color: Palette.prominentFill
                            RowLayout {
                                id: badgeRow
                                anchors.centerIn: parent
                                spacing: 4
                                Symbol { name: "video.fill"; size: 10; color: Palette.onFill }
                                Label {
                                    objectName: "platformName"
                                    text: sheet.form.platformName
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    color: Palette.onFill
                                }
                            }
                        }
                    }
                    TextField {
                        id: linkField
                        objectName: "linkField"
                        Layout.fillWidth: true
                        placeholderText: "https://meet.google.com/abc-defg-hij"
                        text: sheet.form.meetingURL
                        onTextEdited: sheet.form.meetingURL = text
                        onActiveFocusChanged: if (activeFocus) sheet.reveal(linkField)
                        // Return sends nothing: only the button does.
                        Keys.onReturnPressed: event => event.accepted = true
                        Keys.onEnterPressed: event => event.accepted = true
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Label {
                        text: "Title (optional)"
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Palette.secondaryText
                    }
                    TextField {
                        id: titleField
                        objectName: "titleField"
                        onActiveFocusChanged: if (activeFocus) sheet.reveal(titleField)
                        Layout.fillWidth: true
                        placeholderText: "Sprint planning"
                        text: sheet.form.customTitle
                        onTextEdited: sheet.form.customTitle = text
                    }
                }

                Button {
                    id: sendButton
                    objectName: "sendButton"
                    Layout.fillWidth: true
                    enabled: sheet.form.canSend
                    topPadding: 10
                    bottomPadding: 10
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 10; visible: parent.visualFocus }
                    background: Rectangle {
                        radius: 8
                        color: Palette.prominentFill
                        opacity: sendButton.enabled ? (sendButton.down ? 0.8 : 1) : 0.45
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        SmallSpinner {
                            visible: sheet.form.isSubmitting
                            running: visible
                            Layout.preferredWidth: 16
                            Layout.preferredHeight: 16
                        }
                        Symbol {
                            visible: !sheet.form.isSubmitting
                            name: "video.fill"
                            size: 15
                            color: Palette.onFill
                        }
                        Label {
                            objectName: "sendLabel"
                            text: sheet.form.isSubmitting ? "Dispatching bot..." : "Send Notetaker"
                            font.weight: Font.DemiBold
                            color: Palette.onFill
                        }
                        Item { Layout.fillWidth: true }
                    }
                    onClicked: sheet.form.submit()
                }

                Rectangle {
                    objectName: "errorRow"
                    visible: sheet.form.hasError
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 20
                    radius: 10
                    color: Qt.rgba(Palette.warning.r, Palette.warning.g, Palette.warning.b, 0.08)
                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 8
                        Symbol {
                            Layout.alignment: Qt.AlignTop
                            name: "exclamationmark.triangle.fill"
                            size: 14
                            color: Palette.warning
                        }
                        Label {
                            objectName: "errorMessage"
                            Layout.fillWidth: true
                            text: sheet.form.errorMessage
                            font.pixelSize: 11
                            color: Palette.text
                            wrapMode: Text.Wrap
                        }
                    }
                }

                ColumnLayout {
                    spacing: 6
                    RowLayout {
                        spacing: 6
                        Symbol { name: "clock"; size: 12; color: Palette.secondaryText }
                        Label { text: "The bot usually joins within about 30 seconds."; font.pixelSize: 11; color: Palette.secondaryText }
                    }
                    RowLayout {
                        spacing: 6
                        Symbol { name: "text.badge.checkmark"; size: 12; color: Palette.secondaryText }
                        Label {
                            text: "Transcript, summary, and action items appear in Notes after the call."
                            font.pixelSize: 11
                            color: Palette.secondaryText
                        }
                    }
                }
            }

            Item { Layout.preferredHeight: 6 }
        }
    }
}
