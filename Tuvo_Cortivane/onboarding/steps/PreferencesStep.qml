import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Two switches: starting at login and sharing anonymous usage. The wizard applies them when it ends.
ColumnLayout {
    id: step
    objectName: "preferencesStep"
    property QtObject firstRunState

    spacing: 18

    Item { Layout.fillHeight: true }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: "Two quick preferences"
        font.pixelSize: 30
        font.weight: Font.DemiBold
        color: Palette.text
    }
    ColumnLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        Layout.maximumWidth: 440
        spacing: 10
        Repeater {
            model: [
                { key: "launchAtLogin", title: "Start Tuvo when I log in",
                  detail: "The shortcuts only answer while Tuvo is open." },
                { key: "analyticsAllowed", title: "Share anonymous usage",
                  detail: "Which features are used. Never your notes, recordings or transcripts." }
            ]
            delegate: Rectangle {
                id: row
                required property var modelData
                Layout.fillWidth: true
                implicitHeight: line.implicitHeight + 24
                radius: 8
                color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.08)
                RowLayout {
                    id: line
                    x: 12
                    y: 12
                    width: row.width - 24
                    spacing: 12
                    AppSwitch {
                        objectName: "preference-" + row.modelData.key
                        Layout.alignment: Qt.AlignTop
                        checked: step.firstRunState ? step.firstRunState[row.modelData.key] : false
                        Accessible.name: row.modelData.title
                        onToggled: {
                            if (step.firstRunState)
                                step.firstRunState[row.modelData.key] = checked
                            // The state holds the choice; the switch keeps following it.
                            checked = Qt.binding(() => step.firstRunState ? step.firstRunState[row.modelData.key] : false)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: row.modelData.title; font.pixelSize: 13; font.weight: Font.DemiBold; color: Palette.text }
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.detail
                            font.pixelSize: 11
                            color: Palette.secondaryText
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
    Item { Layout.fillHeight: true }
}
