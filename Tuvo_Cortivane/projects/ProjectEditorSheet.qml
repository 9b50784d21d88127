import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the sheet.
UnavailableSheet {
    objectName: "projectEditorSheet"
    // Create, or edit the named project.
    property bool creates: true
    property string projectName
    // After a successful save, with the project's id.
    signal saved(string projectId)
    title: creates ? "New Project" : "Edit “" + projectName + "”"
    note: "The project editor is not available yet."
}
