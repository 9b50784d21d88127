import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import TuvoCortivane.Capture

// The consent sheet as an alert of its own: a dialog window modal to the whole application, in the app's
// appearance (AppWindow).
AppWindow {
    id: alert
    objectName: "recordingConsentAlert"

    property RecordingConsentSheetModel sheetModel: null

    title: sheetModel ? sheetModel.title : ""
    // It asks the user something: above the floating panels and cards, which stay on top.
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    modality: Qt.ApplicationModal
    width: 500
    height: Math.max(300, sheet.implicitHeight + 40)
    minimumWidth: 420

    RecordingConsentSheet {
        id: sheet
        model: alert.sheetModel
    }
}
