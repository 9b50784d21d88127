import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.ProjectList
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The compact menu in the Actions list's header that limits the list to one project. `selection` is the
// chosen project's id (upper-case text, empty for all projects); the list binds it to its filter.
Item {
    id: root
    property alias selection: filter.selection
    readonly property ProjectFilterMenuState menuState: filter

    ProjectFilterMenuState { id: filter }

    readonly property color labelColor: filter.isFiltered ? Palette.brand : Palette.secondaryText

    implicitWidth: labelButton.implicitWidth
    implicitHeight: labelButton.implicitHeight

    AbstractButton {
        id: labelButton
        objectName: "projectFilterButton"
        padding: 2
        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
        onClicked: popup.open()
        ToolTip.visible: hovered && !popup.visible
        ToolTip.delay: AppToolTip.delay
        ToolTip.text: qsTr("Filter by project")
        Accessible.name: qsTr("Filter by project")

        contentItem: RowLayout {
            spacing: 4
            Symbol {
                objectName: "projectFilterSymbol"
                name: "line.3.horizontal.decrease.circle"
                size: 16
                color: root.labelColor
            }
            Label {
                objectName: "projectFilterLabel"
                visible: text !== ""
                text: filter.labelName
                font.pixelSize: 12
                color: root.labelColor
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.maximumWidth: 220
            }
        }
    }

    Menu {
        id: popup
        objectName: "projectFilterPopup"
        y: labelButton.height

        MenuItem {
            id: allProjects
            objectName: "projectFilterAll"
            text: qsTr("All projects")
            onTriggered: filter.chooseAllProjects()
            contentItem: RowLayout {
                spacing: 6
                Item {
                    implicitWidth: 16
                    implicitHeight: 16
                    Symbol {
                        objectName: "projectFilterAllTick"
                        anchors.centerIn: parent
                        name: "checkmark"
                        visible: filter.allProjectsTicked
                        color: allProjects.highlighted ? allProjects.palette.highlightedText : Palette.text
                    }
                }
                Label {
                    text: qsTr("All projects")
                    color: allProjects.highlighted ? allProjects.palette.highlightedText : Palette.text
                    Layout.fillWidth: true
                }
            }
        }

        MenuSeparator { objectName: "projectFilterDivider" }

        Instantiator {
            model: filter.projectEntries
            delegate: MenuItem {
                id: entry
                required property var modelData
                objectName: "projectFilterEntry"
                readonly property bool ticked: modelData.ticked
                text: modelData.title
                onTriggered: filter.chooseProject(modelData.id)
                contentItem: RowLayout {
                    spacing: 6
                    Item {
                        implicitWidth: 16
                        implicitHeight: 16
                        Symbol {
                            objectName: "projectFilterEntryTick"
                            anchors.centerIn: parent
                            name: "checkmark"
                            visible: entry.ticked
                            color: entry.highlighted ? entry.palette.highlightedText : Palette.text
                        }
                    }
                    Label {
                        objectName: "projectFilterEntryTitle"
                        text: entry.text
                        color: entry.highlighted ? entry.palette.highlightedText : Palette.text
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Layout.maximumWidth: 280
                    }
                }
            }
            onObjectAdded: (index, object) => popup.insertItem(index + 2, object)
            onObjectRemoved: (index, object) => popup.removeItem(object)
        }
    }
}
