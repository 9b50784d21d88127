import TuvoCortivane.Notes
import TuvoCortivane.SharePicker
import QtQuick
import QtQuick.Dialogs

// The "Save as…" dialog of a note's share items: a save dialog starting in the Documents folder with the
// note's title as the file name; the picker writes the file.
FileDialog {
    required property NoteSharePicker picker
    title: qsTr("Save as Markdown")
    fileMode: FileDialog.SaveFile
    acceptLabel: qsTr("Save")
    nameFilters: [qsTr("Markdown (*.md)")]
    defaultSuffix: "md"
    currentFolder: picker.saveFolder
    selectedFile: picker.suggestedFile
    onAccepted: picker.saveAs(selectedFile)
}
