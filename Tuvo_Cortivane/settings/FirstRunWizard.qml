import TuvoCortivane
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The first-run wizard fills the window; it stands in until its own issue builds it.
Item {
    id: wizard
    objectName: "firstRunWizard"
    signal finish()

    Rectangle { anchors.fill: parent; color: Palette.window }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        UnavailableScreen {
            objectName: "firstRunWizardScreen"
            title: "Welcome to Tuvo Cortivane"
            note: "The first-run wizard is not available yet."
        }
        Button {
            objectName: "firstRunWizardFinish"
            Layout.alignment: Qt.AlignHCenter
            text: "Continue"
            onClicked: wizard.finish()
        }
    }
}
