import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The once-asked analytics question over the main window. Return allows, Escape is "Not now"; the sheet
// has no other way out.
Dialog {
    id: sheet
    objectName: "analyticsConsentPrompt"
    // Emitted however the sheet goes away.
    signal dismissed()

    property AnalyticsConsentPromptState promptState: AnalyticsConsentPromptState {}

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 400
    padding: 28
    closePolicy: Popup.NoAutoClose
    onClosed: dismissed()
    onOpened: content.forceActiveFocus()

    Connections {
        target: sheet.promptState
        function onAnswered() { sheet.close() }
    }

    contentItem: ColumnLayout {
        id: content
        spacing: 14
        focus: true
        Keys.onReturnPressed: sheet.promptState.answer(true)
        Keys.onEnterPressed: sheet.promptState.answer(true)
        Keys.onEscapePressed: sheet.promptState.answer(false)

        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: "chart.bar.xaxis"
            size: 34
            color: Palette.accent
        }
        Label {
            objectName: "analyticsConsentTitle"
            Layout.alignment: Qt.AlignHCenter
            text: "Help improve Tuvo"
            font.bold: true
            font.pixelSize: 17
            color: Palette.text
        }
        Label {
            objectName: "analyticsConsentExplanation"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Palette.secondaryText
            text: "We use privacy-friendly analytics to understand which features help most and where the app gets in your way. This covers anonymous usage — like when an entry is captured — never the content of your notes, recordings, or transcripts."
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            ProminentButton {
                id: allowButton
                objectName: "analyticsConsentAllow"
                Layout.fillWidth: true
                text: "Allow analytics"
                onClicked: sheet.promptState.answer(true)
            }
            LinkButton {
                objectName: "analyticsConsentNotNow"
                Layout.alignment: Qt.AlignHCenter
                text: "Not now"
                palette.buttonText: Palette.secondaryText
                onClicked: sheet.promptState.answer(false)
            }
        }
        Label {
            objectName: "analyticsConsentFootnote"
            Layout.alignment: Qt.AlignHCenter
            text: "You can change this anytime in Settings."
            font.pixelSize: 11
            color: Palette.tertiaryText
        }
    }
}
