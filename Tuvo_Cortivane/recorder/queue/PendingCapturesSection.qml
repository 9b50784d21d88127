import TuvoCortivane.Recorder
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// The recordings waiting on this computer, above the notes: one row each with an inset divider between
// rows and a full-width one after the last. Nothing at all while none waits.
Column {
    id: root
    // Made in QML without a queue, the model follows the app's.
    required property PendingCapturesModel captures

    objectName: "pendingCapturesSection"
    visible: captures.count > 0
    spacing: 0

    Repeater {
        model: root.captures
        delegate: Column {
            id: entry
            required property int index
            required property string captureId
            required property string title
            required property string detail
            required property string status
            required property string statusTone
            required property string symbol
            required property string uploadTitle
            required property bool isUploading
            width: root.width

            PendingCaptureRow {
                objectName: "pendingRow" + entry.index
                width: parent.width
                captureId: entry.captureId
                title: entry.title
                detail: entry.detail
                status: entry.status
                statusTone: entry.statusTone
                symbol: entry.symbol
                uploadTitle: entry.uploadTitle
                isUploading: entry.isUploading
                onUploadClicked: root.captures.upload(captureId)
                onShowInFolderClicked: root.captures.showInFolder(captureId)
                onDeleteConfirmed: root.captures.remove(captureId)
            }
            Rectangle {
                objectName: entry.index === root.captures.count - 1 ? "pendingLastDivider" : "pendingInsetDivider"
                x: entry.index === root.captures.count - 1 ? 0 : 40
                width: parent.width - x
                height: 1
                color: Palette.separator
            }
        }
    }
}
