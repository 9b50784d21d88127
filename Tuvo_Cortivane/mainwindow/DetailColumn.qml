import TuvoCortivane.MainWindow
import TuvoCortivane.Appearance
import TuvoCortivane.Actions
import TuvoCortivane.Media
import TuvoCortivane.Ask
import TuvoCortivane.Dictation
import TuvoCortivane.Notes
import TuvoCortivane.Dodor
import TuvoCortivane.Projects
import TuvoCortivane.Dashboard
import QtQuick
import QtQuick.Controls

// The screen of the selected destination. The Ask screen and the project page start afresh when their
// identity changes (a one-element model replaces its delegate when the element changes).
Item {
    id: detail
    objectName: "detailColumn"
    required property RootViewState rootState
    // The toolbar's place for a page's own menus.
    property Item toolbarSlot: null
    readonly property string screen: rootState.detailScreen

    Label {
        objectName: "detailMessage"
        anchors.fill: parent
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: Palette.secondaryText
        font.pixelSize: 15
        text: detail.screen === "none" ? "Select a destination from the sidebar"
            : detail.screen === "projectUnavailable" ? "Project unavailable"
            : detail.screen === "folderUnavailable" ? "Folder unavailable" : ""
    }

    DashboardView {
        anchors.fill: parent
        visible: detail.screen === "dashboard"
        onJumpTo: routeId => detail.rootState.selectFixed(routeId)
    }
    Loader {
        anchors.fill: parent
        active: detail.screen === "chats"
        sourceComponent: ChatsView { initialEntryID: detail.rootState.mediaEntryId }
    }
    Repeater {
        model: detail.screen === "media" ? [detail.rootState.userId] : []
        delegate: MacMediaLibraryView {
            required property string modelData
            parent: detail
            anchors.fill: parent
            accountId: modelData
            onOpenEntry: entryId => detail.rootState.openMediaEntry(entryId)
        }
    }
    // A new page (model, filters, closed groups) each time the route is shown.
    Loader {
        anchors.fill: parent
        active: detail.screen === "actions"
        sourceComponent: ActionsView { focus: true }
    }
    Repeater {
        model: detail.screen === "ask" ? [detail.rootState.askSurfaceGeneration] : []
        delegate: AskDodorView {
            parent: detail
            anchors.fill: parent
            // The all-notes scope: no project.
            vm: AskSessionStore.model("", "", detail.rootState.askPinnedEntryIds)
            seedPrompt: detail.rootState.askSeedPrompt
            onClearPin: detail.rootState.clearAskPin()
        }
    }
    Loader {
        anchors.fill: parent
        active: detail.screen === "dodorGraph"
        sourceComponent: DodorBoardView {
            page: DodorBoardViewState {}
            toolbarSlot: detail.toolbarSlot
            shown: detail.screen === "dodorGraph"
        }
    }
    // A new page each time the route is shown.
    Loader {
        anchors.fill: parent
        active: detail.screen === "dictation"
        sourceComponent: DictationHistoryView {
            page: DictationHistoryViewState {}
            toolbarSlot: detail.toolbarSlot
        }
    }
    Repeater {
        model: detail.screen === "project" ? [detail.rootState.detailIdentity] : []
        delegate: ProjectDetailView {
            id: projectPage
            parent: detail
            anchors.fill: parent
            toolbarSlot: detail.toolbarSlot
            page: ProjectDetailViewState {
                Component.onCompleted: detail.rootState.prepareProjectPage(this)
            }
            onOpenEntryElsewhere: (entryId, taskId) => detail.rootState.openMediaEntry(entryId)
            // An edited project (or folder) keeps its page; its names and looks follow.
            Connections {
                target: detail.rootState
                function onDetailChanged() { detail.rootState.prepareProjectPage(projectPage.page) }
            }
        }
    }

    // Ctrl+K opens the palette on the pages whose toolbar has no search item.
    Button {
        objectName: "hiddenSearchButton"
        visible: !detail.rootState.hasSearchItem
        width: 0
        height: 0
        opacity: 0
        text: ""
        Accessible.ignored: true
        // Not a stop of Tab: a user cannot see it.
        focusPolicy: Qt.NoFocus
        onClicked: detail.rootState.openSearchPalette()
        Shortcut {
            enabled: !detail.rootState.hasSearchItem
            sequence: "Ctrl+K"
            onActivated: detail.rootState.openSearchPalette()
        }
    }
}
