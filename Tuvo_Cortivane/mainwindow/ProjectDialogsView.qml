import TuvoCortivane.MainWindow
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Projects
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The sidebar's dialogs, each up while its field in the state holds a value and made the first time it is. The
// buttons act through the state, which closes the dialog after reading what it needs.
Item {
    id: host
    required property ProjectDialogs dialogs
    anchors.fill: parent

    FirstShowSheet {
        shown: host.dialogs.newFolderOpen
        sourceComponent: TitledDialog {
            focus: true
            id: newFolder
            objectName: "newFolderDialog"
            title: "New Folder"
            modal: true
            anchors.centerIn: Overlay.overlay
            width: 360
            closePolicy: Popup.CloseOnEscape
            onClosed: host.dialogs.newFolderOpen = false
            contentItem: ColumnLayout {
                spacing: 10
                Label {
                    objectName: "newFolderMessage"
                    Layout.fillWidth: true
                    text: host.dialogs.newFolderMessage
                    wrapMode: Text.Wrap
                }
                TextField {
                    id: folderName
                    objectName: "newFolderName"
                    Layout.fillWidth: true
                    placeholderText: "Folder name"
                    text: host.dialogs.newFolderName
                    onTextEdited: host.dialogs.newFolderName = text
                    onAccepted: host.dialogs.createFolder()
                }
            }
            footer: DialogFooter {
                Button {
                    objectName: "newFolderCreate"
                    text: "Create"
                    onClicked: host.dialogs.createFolder()
                }
                Button {
                    objectName: "newFolderCancel"
                    text: "Cancel"
                    onClicked: host.dialogs.cancelNewFolder()
                }
            }
        }
    }

    FirstShowSheet {
        shown: host.dialogs.folderErrorOpen
        sourceComponent: TitledDialog {
            focus: true
            id: folderError
            objectName: "folderErrorDialog"
            title: "Couldn’t Create Folder"
            modal: true
            anchors.centerIn: Overlay.overlay
            width: 360
            closePolicy: Popup.CloseOnEscape
            onClosed: host.dialogs.folderErrorOpen = false
            contentItem: Label {
                objectName: "folderErrorMessage"
                text: host.dialogs.folderErrorMessage
                wrapMode: Text.Wrap
            }
            footer: DialogFooter {
                Button {
                    objectName: "folderErrorOk"
                    text: "OK"
                    onClicked: host.dialogs.dismissFolderError()
                }
            }
        }
    }

    FirstShowSheet {
        shown: host.dialogs.projectEditorOpen
        sourceComponent: ProjectEditorSheet {
            id: editor
            onAboutToShow: host.dialogs.prepareEditor(editor.editor)
            onSaved: projectId => host.dialogs.projectEditorSaved(projectId)
            onDismissed: host.dialogs.projectEditorOpen = false
        }
    }

    FirstShowSheet {
        shown: host.dialogs.deleteConfirmationOpen
        sourceComponent: TitledDialog {
            focus: true
            id: confirmDelete
            objectName: "deleteProjectDialog"
            title: "Delete Project?"
            modal: true
            anchors.centerIn: Overlay.overlay
            width: 380
            closePolicy: Popup.CloseOnEscape
            onClosed: host.dialogs.deleteConfirmationOpen = false
            contentItem: Label {
                objectName: "deleteProjectMessage"
                // A left-to-right mark first: a name in a right-to-left script must not turn the sentence around.
                text: "\u200E" + host.dialogs.deleteMessage
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
            footer: DialogFooter {
                Button {
                    objectName: "deleteProjectConfirm"
                    text: "Delete"
                    palette.buttonText: Palette.destructive
                    onClicked: host.dialogs.deleteProject()
                }
                Button {
                    objectName: "deleteProjectCancel"
                    text: "Cancel"
                    onClicked: host.dialogs.cancelDelete()
                }
            }
        }
    }
}
