import TuvoCortivane.Projects
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Ask
import TuvoCortivane.Notes
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A project's page, narrowed to one folder when the destination is a folder: the header band, then the
// Entries tab (the notes column beside the selected note's page), the Tasks tab or the Matrix tab. The
// host prepares the page state (project, folder) before the page is shown, and shows its title.
Item {
    id: root
    objectName: "projectDetailView"
    required property ProjectDetailViewState page
    // The toolbar's place for the page's own buttons.
    property Item toolbarSlot: null
    // A requested note of another project: the window opens it on its own route.
    signal openEntryElsewhere(string entryId, string taskId)

    Connections {
        target: root.page
        function onEntryRequestedElsewhere(entryId, taskId) { root.openEntryElsewhere(entryId, taskId) }
    }

    // The content exists once the host has prepared the page; each showing loads its notes.
    Loader {
        anchors.fill: parent
        active: root.page.ready
        sourceComponent: content
    }
    onVisibleChanged: if (visible && page.ready) page.appeared()

    Component {
        id: content
        Item {
            Component.onCompleted: root.page.appeared()
            // Ctrl+Backspace asks to delete the selected note; in a text field it deletes a word instead.
            Shortcut {
                objectName: "projectDeleteEntryShortcut"
                sequence: "Ctrl+Backspace"
                context: Qt.WindowShortcut
                // Not while a sheet or the delete question holds the keyboard.
                enabled: root.visible && !root.page.showAsk && !headerBar.showShare
                         && !root.page.chats.deleteConfirmation.open
                         && !(root.Window.activeFocusItem instanceof TextInput)
                         && !(root.Window.activeFocusItem instanceof TextEdit)
                onActivated: root.page.requestDeleteSelected()
            }

            Row {
                objectName: "projectToolbarItems"
                parent: root.toolbarSlot ? root.toolbarSlot : root
                visible: root.toolbarSlot !== null && root.visible
                spacing: 2
                ToolbarItem {
                    objectName: "projectNewFolderButton"
                    title: qsTr("New Folder")
                    symbol: "folder.badge.plus"
                    help: root.page.newFolderToolTip
                    onClicked: root.page.postNewFolder()
                }
                ToolbarItem {
                    objectName: "projectEditButton"
                    title: qsTr("Edit Project")
                    symbol: "pencil"
                    help: qsTr("Edit name, icon, color, and AI context")
                    onClicked: root.page.postEditProject()
                }
                ToolbarItem {
                    objectName: "projectRefreshButton"
                    title: qsTr("Refresh")
                    symbol: "arrow.clockwise"
                    help: qsTr("Reload this project")
                    enabled: root.page.refreshEnabled
                    opacity: enabled ? 1 : 0.4
                    onClicked: root.page.reload()
                }
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ProjectHeaderBar {
                    id: headerBar
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.topMargin: 20
                    Layout.bottomMargin: 14
                    page: root.page
                }

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }

                SplitView {
                    id: entriesSplit
                    objectName: "projectEntriesTab"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: root.page.selectedTab === "entries"
                    orientation: Qt.Horizontal

                    ProjectEntriesColumn {
                        page: root.page
                        SplitView.minimumWidth: 300
                        // Windows narrower than both panes' wishes give the note's page the room.
                        SplitView.preferredWidth: Math.min(340, Math.max(300, entriesSplit.width - 460))
                        SplitView.maximumWidth: 440
                    }

                    Item {
                        objectName: "projectDetailPane"
                        SplitView.minimumWidth: Math.max(0, Math.min(460, entriesSplit.width - 300))
                        SplitView.fillWidth: true

                        ColumnLayout {
                            objectName: "projectEmptyDetail"
                            anchors.centerIn: parent
                            visible: !root.page.showsSelectedEntry
                            spacing: 12
                            Symbol { Layout.alignment: Qt.AlignHCenter; name: "doc.text"; size: 40; color: Palette.secondaryText }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: qsTr("Select an item to see its details")
                                color: Palette.secondaryText
                            }
                        }

                        // Rebuilt for every selected note, so each note gets a fresh page.
                        Repeater {
                            model: root.page.showsSelectedEntry ? [root.page.selectedEntryId] : []
                            delegate: ChatDetailView {
                                required property string modelData
                                width: parent ? parent.width : 0
                                height: parent ? parent.height : 0
                                viewState: ChatDetailViewState {
                                    Component.onCompleted: root.page.preparePage(this)
                                }
                            }
                        }
                    }
                }

                ProjectTasksView {
                    objectName: "projectTasksTab"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: root.page.selectedTab === "tasks"
                    page: root.page
                }

                ProjectMatrixView {
                    objectName: "projectMatrixTab"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: root.page.selectedTab === "matrix"
                    page: root.page
                }
            }

            ConfirmDelete { confirmation: root.page.chats.deleteConfirmation }

            Dialog {
                id: askSheet
                objectName: "projectAskSheet"
                modal: true
                anchors.centerIn: Overlay.overlay
                width: Overlay.overlay ? Math.max(Math.min(720, Overlay.overlay.width - 40), Math.min(620, Overlay.overlay.width)) : 720
                height: Overlay.overlay ? Math.max(Math.min(560, Overlay.overlay.height - 40), Math.min(460, Overlay.overlay.height)) : 560
                padding: 0
                closePolicy: Popup.CloseOnEscape
                onClosed: root.page.showAsk = false
                contentItem: Loader {
                    active: askSheet.visible
                    sourceComponent: AskDodorView {
                        vm: AskSessionStore.model(root.page.projectId, root.page.projectName, [])
                        onDismissed: root.page.showAsk = false
                    }
                }
            }
            SheetPresenter { shown: root.page.showAsk; sheet: askSheet }
        }
    }
}
