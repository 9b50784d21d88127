// Ours before QtQuick: QtQuick has a Palette type of its own.
import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// "About Tuvo Cortivane": the name, the version and the licence line, in a small window of its own, its
// controls in the app's appearance as every AppWindow's.
AppWindow {
    id: about
    objectName: "aboutWindow"
    title: "About Tuvo Cortivane"
    flags: Qt.Dialog
    width: 360
    height: content.implicitHeight + 48
    minimumWidth: 360
    maximumWidth: 360
    minimumHeight: height
    maximumHeight: height
    color: Palette.window

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 64
            implicitHeight: 64
            radius: 14
            color: Palette.prominentFill
            Label {
                anchors.centerIn: parent
                text: "T"
                color: Palette.onFill
                font.pixelSize: 38
                font.bold: true
            }
        }
        Label {
            objectName: "aboutName"
            Layout.alignment: Qt.AlignHCenter
            text: "Tuvo Cortivane"
            color: Palette.text
            font.pixelSize: 20
            font.bold: true
        }
        Label {
            objectName: "aboutVersion"
            Layout.alignment: Qt.AlignHCenter
            text: "Version " + QuorvelMacApp.version
            color: Palette.secondaryText
        }
        Label {
            objectName: "aboutLicence"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: QuorvelMacApp.licenceLine
            color: Palette.tertiaryText
            font.pixelSize: 12
        }
        Button {
            objectName: "aboutClose"
            Layout.alignment: Qt.AlignHCenter
            text: "Close"
            onClicked: about.close()
        }
    }

    Shortcut {
        sequence: "Escape"
        onActivated: about.close()
    }
    // Over the main window the main window's own Ctrl+Q answers (it counts as active while this dialog is);
    // a second live one would make the key ambiguous.
    WindowQuitShortcut {
        objectName: "aboutQuitShortcut"
        enabled: !about.transientParent
    }
}
