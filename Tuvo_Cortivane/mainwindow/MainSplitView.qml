import TuvoCortivane.MainWindow
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Search
import TuvoCortivane.Meetings
import TuvoCortivane.Dictation
import TuvoCortivane.Settings
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The signed-in window: the sidebar, the detail column under its toolbar, the search palette over the top,
// the sheets and the sidebar's dialogs.
Rectangle {
    id: split
    objectName: "mainSplitView"
    required property RootViewState rootState
    required property MainToolbarState toolbarState
    required property RecordToolbarButtonState recordState
    required property var updater
    // The sidebar's width and the two panes beside the divider, for the launch switch that sizes them.
    property real sidebarWidth: 260
    readonly property list<Item> panes: [sidebarPane, detailPane]
    color: Palette.window

    RowLayout {
        anchors.fill: parent
        spacing: 0

        MainSidebar {
            id: sidebarPane
            rootState: split.rootState
            updater: split.updater
            Layout.fillHeight: true
            Layout.preferredWidth: split.sidebarWidth
            Layout.minimumWidth: 220
        }
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: Palette.separator
        }
        ColumnLayout {
            id: detailPane
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            MainToolbar {
                id: toolbar
                rootState: split.rootState
                toolbarState: split.toolbarState
                recordState: split.recordState
                Layout.fillWidth: true
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Palette.separator
            }
            // The pages stay usable under it; nothing asks about the profile until a read succeeds.
            LoadFailureBanner {
                objectName: "profileReadBanner"
                Layout.fillWidth: true
                Layout.margins: 8
                text: split.rootState.profileRead.sentence
                busy: split.rootState.profileRead.busy
                onRetry: split.rootState.profileRead.retry()
            }
            // The page is made a turn after the sidebar and the toolbar, so neither the window's first frame
            // nor its page waits for the other.
            Loader {
                id: detail
                objectName: "detailColumnLoader"
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: false
                Component.onCompleted: Qt.callLater(() => detail.active = true)
                sourceComponent: DetailColumn {
                    rootState: split.rootState
                    toolbarSlot: toolbar.pageSlot
                }
            }
        }
    }

    SearchPalettePresentation {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        presented: split.rootState.showSearchPalette
        onOpen: entryId => split.rootState.openSearchResult(entryId)
        onDismiss: split.rootState.showSearchPalette = false
        onPresentRequested: split.rootState.openSearchPalette()
    }

    // Each made the first time it shows.
    FirstShowSheet {
        shown: split.rootState.showSendNotetaker
        sourceComponent: SendNotetakerSheet { onDismissed: split.rootState.showSendNotetaker = false }
    }
    FirstShowSheet {
        shown: split.rootState.showAnalyticsConsent
        sourceComponent: AnalyticsConsentPrompt { onDismissed: split.rootState.dismissAnalyticsConsent() }
    }
    FirstShowSheet {
        shown: split.rootState.showAutoInsertSetup
        sourceComponent: AutoInsertSetupSheet { onDismissed: split.rootState.dismissAutoInsertSetup() }
    }
    FirstShowSheet {
        shown: split.rootState.showLanguagePrompt
        sourceComponent: RecordingLanguagePrompt { onDismissed: split.rootState.dismissLanguagePrompt() }
    }

    ProjectDialogsView { dialogs: split.rootState.dialogs }
}
