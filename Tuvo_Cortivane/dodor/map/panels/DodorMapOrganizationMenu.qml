import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// The map's "Organize" menu: filing unfiled records, organising one project's categories, grouping
// categories into areas. It only asks; the host starts the job and reports it through isBusy.
Item {
    id: root
    objectName: "dodorOrganizeSurface"
    // The screen's registry the panel reports its rectangle to; none in previews.
    property DodorMapSurfaceFrames frames: null
    // id and name per project, in menu order.
    property var projects: []
    // Empty: the map has no centre.
    property string currentProjectID
    property int unfiledCount: 0
    property bool isBusy: false
    signal fileUnfiled()
    signal organizeProject(string projectId)
    signal groupAreas()

    readonly property DodorMapOrganizationMenuState menuState: DodorMapOrganizationMenuState {
        projects: root.projects
        currentProjectID: root.currentProjectID
        unfiledCount: root.unfiledCount
        isBusy: root.isBusy
    }
    readonly property alias menu: menu
    readonly property alias button: button

    implicitWidth: button.implicitWidth + 24
    implicitHeight: button.implicitHeight + 24

    DodorMapDesktopSurface { anchors.fill: parent; radius: 16; surfaceName: "organize"; frames: root.frames }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    AbstractButton {
        id: button
        objectName: "dodorOrganizeMenu"
        x: 12
        y: 12
        enabled: !root.menuState.isBusy
        hoverEnabled: true
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        ToolTip.visible: hovered && !menu.visible
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: "File unassigned records into projects and organize records into categories"
        Accessible.name: "Organize your dodor"
        contentItem: Row {
            spacing: 6
            Symbol {
                visible: !root.menuState.isBusy
                name: "wand.and.stars"
                size: 14
                color: Palette.text
                anchors.verticalCenter: parent.verticalCenter
            }
            SmallSpinner {
                objectName: "organizeSpinner"
                visible: root.menuState.isBusy
                running: visible
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "organizeLabel"
                text: root.menuState.labelText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: button.enabled ? Palette.text : Palette.secondaryText
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        onClicked: menu.popup(button, 0, button.height + 16)
    }

    DodorMapMenu {
        id: menu
        objectName: "organizeMenu"
        widthLimit: root.Window.width - 32
        // The submenu's row, lined up with the titles of the rows that carry a symbol.
        delegate: DodorMapMenuItem { reservesSymbol: true }
        MenuSectionHeader { objectName: "organizeProjectsHeader"; text: root.menuState.projectsHeader }
        DodorMapMenuItem {
            objectName: "organizeFileUnfiled"
            text: "Find projects for unfiled records…"
            symbol: "tray.and.arrow.down"
            onTriggered: root.fileUnfiled()
        }
        MenuSeparator {}
        MenuSectionHeader { text: "Categories" }
        DodorMapMenuItem {
            objectName: "organizeCurrentProject"
            visible: root.menuState.showsCurrentProject
            text: root.menuState.currentProjectLabel
            symbol: "wand.and.stars"
            onTriggered: root.organizeProject(root.menuState.currentProjectID)
        }
        DodorMapMenu {
            id: projectsMenu
            objectName: "organizeProjectsMenu"
            widthLimit: root.Window.width - 32
            title: root.menuState.submenuTitle
            enabled: root.menuState.submenuEnabled
            // Every project, the centred one hidden: a new centre shows and hides a row instead of making
            // the whole list again. The rows are made a few each frame: fifty at once held the window for
            // a tenth of a second when the map's projects first arrived. They may be done out of order, so
            // each goes before the first row of a later project.
            Instantiator {
                model: root.menuState.projects
                asynchronous: true
                delegate: DodorMapMenuItem {
                    required property var modelData
                    required property int index
                    objectName: "organizeProject_" + modelData.id
                    visible: modelData.id !== root.menuState.currentProjectID
                    enabled: visible
                    text: modelData.name
                    onTriggered: root.organizeProject(modelData.id)
                }
                onObjectAdded: (index, row) => {
                    let at = 0
                    while (at < projectsMenu.count && projectsMenu.itemAt(at).index < index)
                        ++at
                    projectsMenu.insertItem(at, row)
                }
                onObjectRemoved: (index, row) => projectsMenu.removeItem(row)
            }
        }
        MenuSeparator {}
        DodorMapMenuItem {
            objectName: "organizeGroupAreas"
            text: "Group categories into areas"
            symbol: "square.stack.3d.up"
            onTriggered: root.groupAreas()
        }
    }

    component MenuSectionHeader: Text {
        leftPadding: 12
        topPadding: 4
        bottomPadding: 2
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Palette.secondaryText
    }
}
