import TuvoCortivane.MainWindow
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Dashboard
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The sidebar column: the fixed destinations, the projects with their folders, and the footer with the
// update banner, the phone-app pill and the account card.
Rectangle {
    id: sidebar
    objectName: "mainSidebar"
    required property RootViewState rootState
    required property var updater
    readonly property ProjectDialogs dialogs: rootState.dialogs
    color: Palette.sidebar

    readonly property var destinations: [
        { title: "Dashboard", symbol: "square.grid.2x2", route: "dashboard" },
        { title: "Notes", symbol: "note.text", route: "chats" },
        { title: "Media", symbol: "square.grid.3x3", route: "media" },
        { title: "Actions", symbol: "checklist", route: "actions" },
        { title: "Ask", symbol: "sparkles", route: "ask" },
        { title: "Dodor", symbol: "dodor.head.profile", route: "dodorGraph" },
        { title: "Dictation", symbol: "text.cursor", route: "dictation" }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            objectName: "sidebarTitle"
            Layout.fillWidth: true
            Layout.margins: 14
            text: "Tuvo Cortivane"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Palette.text
            elide: Text.ElideRight
        }

        Flickable {
            id: list
            objectName: "sidebarList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: rows.implicitHeight + 8
            ScrollBar.vertical: ScrollBar {}

            // The page rows as shown, top to bottom: the destinations, each project and its open folders.
            function pageRows(item, found) {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (!child.visible)
                        continue
                    if (child.sidebarPage === true)
                        found.push(child)
                    else
                        pageRows(child, found)
                }
                return found
            }
            // The list keys open the page they move to, and the keyboard follows it.
            Keys.onPressed: event => {
                const pages = pageRows(rows, [])
                let at = -1
                for (let i = 0; i < pages.length; ++i) {
                    if (pages[i].activeFocus || (at < 0 && pages[i].selected))
                        at = i
                }
                const to = ListKeyMove.target(event.key, event.modifiers, at, pages.length,
                                              ListKeyMove.rowsPerPage(height, 30))
                if (to < 0)
                    return
                event.accepted = true
                const page = pages[to]
                if (!page.selected)
                    page.clicked()
                page.forceActiveFocus(Qt.TabFocusReason)
                ScrollIntoView.reveal(list, page)
            }

            Column {
                id: rows
                width: list.width
                spacing: 1

                Repeater {
                    model: sidebar.destinations
                    delegate: SidebarRow {
                        required property var modelData
                        objectName: "sidebarRow_" + modelData.route
                        width: rows.width
                        title: modelData.title
                        symbol: modelData.symbol
                        selected: sidebar.rootState.selectionId === modelData.route
                        onClicked: sidebar.rootState.selectFixed(modelData.route)
                    }
                }

                RowLayout {
                    width: rows.width - 24
                    x: 12
                    height: 34
                    Label {
                        text: "Projects"
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Palette.secondaryText
                        Layout.alignment: Qt.AlignBottom
                    }
                    Item { Layout.fillWidth: true }
                    ToolButton {
                        objectName: "newProjectButton"
                        implicitWidth: 22
                        implicitHeight: 22
                        Layout.alignment: Qt.AlignBottom
                        flat: true
                        Accessible.name: "New Project"
                        ToolTip.text: "New Project"
                        ToolTip.visible: hovered
                        contentItem: Symbol { name: "plus"; size: 14; color: Palette.secondaryText }
                        onClicked: sidebar.dialogs.createProject()
                    }
                }

                Label {
                    objectName: "projectsEmptyText"
                    x: 16
                    visible: text.length > 0
                    text: sidebar.rootState.sidebarProjects.emptyText
                    font.pixelSize: 11
                    color: Palette.tertiaryText
                }

                Repeater {
                    model: sidebar.rootState.sidebarProjects
                    delegate: Column {
                        id: entry
                        required property string projectId
                        required property string name
                        required property string emoji
                        required property var folders
                        property bool expanded: false
                        width: rows.width

                        ProjectSidebarRow {
                            objectName: "projectRow_" + entry.projectId
                            width: entry.width
                            projectName: entry.name
                            projectEmoji: entry.emoji
                            hasNewFolderAction: true
                            hasFolders: entry.folders.length > 0
                            expanded: entry.expanded
                            selected: sidebar.rootState.selectionId === "project-" + entry.projectId
                            onClicked: sidebar.rootState.selectProject(entry.projectId)
                            onToggled: entry.expanded = !entry.expanded
                            onNewFolder: sidebar.dialogs.openNewFolderForProject(entry.projectId)
                            onContextMenuRequested: projectMenu.make().popup()

                            OnDemandPopup {
                                id: projectMenu
                                sourceComponent: Menu {
                                    objectName: "projectMenu_" + entry.projectId
                                    MenuItem {
                                        objectName: "editProjectItem"
                                        text: "Edit Project…"
                                        icon.name: "pencil"
                                        onTriggered: sidebar.dialogs.editProject(entry.projectId)
                                    }
                                    MenuItem {
                                        objectName: "newFolderItem"
                                        text: "New Folder"
                                        onTriggered: sidebar.dialogs.openNewFolderForProject(entry.projectId)
                                    }
                                    MenuSeparator {}
                                    MenuItem {
                                        objectName: "deleteProjectItem"
                                        text: "Delete Project…"
                                        palette.windowText: Palette.destructive
                                        onTriggered: sidebar.dialogs.askToDeleteProject(entry.projectId)
                                    }
                                }
                            }
                        }

                        Repeater {
                            model: entry.expanded ? entry.folders : []
                            delegate: ThemeSidebarRow {
                                required property var modelData
                                objectName: "themeRow_" + modelData.themeId
                                width: entry.width
                                themeName: modelData.name
                                themeEmoji: modelData.emoji
                                selected: sidebar.rootState.selectionId === "theme-" + modelData.themeId
                                onClicked: sidebar.rootState.selectTheme(entry.projectId, modelData.themeId)
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Palette.separator
        }

        ColumnLayout {
            objectName: "sidebarFooter"
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 6
            UpdateBanner {
                Layout.fillWidth: true
                availableVersion: sidebar.updater && sidebar.updater.availableVersion ? sidebar.updater.availableVersion : ""
                onInstall: sidebar.updater.checkForUpdates()
            }
            IPhonePromoPill {
                Layout.fillWidth: true
            }
            AccountCardView {
                Layout.fillWidth: true
                card: sidebar.rootState.accountCard
                onOpenSettings: sidebar.rootState.openSettings()
            }
        }
    }
}
