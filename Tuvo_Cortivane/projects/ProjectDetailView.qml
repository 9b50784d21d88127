import TuvoCortivane
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A project's page, narrowed to one folder when a folder is given. Stands in until its own issue builds it.
UnavailableScreen {
    objectName: "projectDetailView"
    property string projectName
    property string projectEmoji
    property string themeId
    property string themeName
    note: "The project page is not available yet."
    title: (projectEmoji.length > 0 ? projectEmoji + " " : "") + projectName
           + (themeName.length > 0 ? " › " + themeName : "")
}
