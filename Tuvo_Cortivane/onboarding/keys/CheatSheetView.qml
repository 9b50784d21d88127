import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Focus
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// How to dictate, capture a quick note and record a meeting, each with its keys drawn as small caps. The
// caller passes the display texts, "—" for an unset shortcut, or the `--action` command where no key reaches the
// app: the sentences then say to run it.
ColumnLayout {
    id: sheet
    property string dictationKey
    // What the dictation row says it reaches: any app only where dictated words reach other programs.
    required property string dictationTitle
    property bool dictationIsHeld: false
    property string noteShortcut
    property string meetingShortcut

    spacing: 8

    Repeater {
        model: [
            { symbol: "text.cursor", title: sheet.dictationTitle,
              subtitle: ShortcutLabels.isCommand(sheet.dictationKey) ? "Run it, talk, run it again."
                        : sheet.dictationIsHeld ? "Hold, talk, let go. Double-tap to lock." : "Press, talk, press again.",
              prefix: sheet.dictationIsHeld ? "Hold" : "",
              parts: sheet.dictationIsHeld ? [sheet.dictationKey] : ShortcutLabels.keyCaps(sheet.dictationKey) },
            { symbol: "mic.fill", title: "Capture a quick note",
              subtitle: ShortcutLabels.isCommand(sheet.noteShortcut) ? "Run it to start, run it again to stop. Filed into Notes."
                                                                     : "Press to start, press to stop. Filed into Notes.",
              prefix: "",
              parts: ShortcutLabels.keyCaps(sheet.noteShortcut) },
            { symbol: "record.circle", title: "Record a meeting",
              subtitle: TrayPresence.trayAvailable ? "A card when a call starts, or from the tray." : "A card when a call starts.",
              prefix: "",
              parts: ShortcutLabels.keyCaps(sheet.meetingShortcut) }
        ]
        delegate: Rectangle {
            id: row
            required property var modelData
            Layout.fillWidth: true
            implicitWidth: line.implicitWidth + 24
            implicitHeight: line.implicitHeight + 18
            radius: 8
            color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.07)

            RowLayout {
                id: line
                x: 12
                y: 9
                width: row.width - 24
                spacing: 10

                Rectangle {
                    implicitWidth: 28
                    implicitHeight: 28
                    radius: 8
                    color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.14)
                    Symbol { anchors.centerIn: parent; name: row.modelData.symbol; size: 15; color: Palette.accent }
                }
                // The texts take what the keys leave and wrap: a narrow sheet never pushes the keys out.
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.rightMargin: 8
                    spacing: 1
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.title
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Palette.text
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.subtitle
                        font.pixelSize: 11
                        color: Palette.secondaryText
                        wrapMode: Text.WordWrap
                    }
                }
                Row {
                    spacing: 4
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.modelData.prefix.length > 0
                        text: row.modelData.prefix
                        font.pixelSize: 11
                        color: Palette.secondaryText
                    }
                    KeyCaps { anchors.verticalCenter: parent.verticalCenter; parts: row.modelData.parts; size: "small" }
                }
            }
        }
    }
}
