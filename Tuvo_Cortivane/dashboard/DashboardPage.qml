import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Actions
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The dashboard's scrolling column over its state: at most 1100 px at the leading edge, padded 40/32/132
// (room for the capture card), 28 px between the sections.
Item {
    id: page
    objectName: "dashboardPage"
    required property DashboardViewState viewState
    // The band at the bottom that the capture card floating over the page hides.
    property real coveredBottom: 0

    Binding {
        target: page.viewState.heatMap
        property: "dark"
        value: Palette.dark
    }

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        onActivated: page.viewState.refreshAll()
    }

    Loader {
        objectName: "dashboardTaskSheetLoader"
        active: page.viewState.detailTaskId.length > 0
        sourceComponent: TaskDetailSheet {
            taskId: page.viewState.detailTaskId
            onClosed: page.viewState.detailTaskId = ""
            onOpenEntry: (entryId, taskId) => page.viewState.openTaskEntry(entryId, taskId)
            Component.onCompleted: open()
        }
    }

    // Whatever takes the keyboard in the column (Tab, a card's list keys) is scrolled into view, above the
    // capture card.
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            ScrollIntoView.reveal(scroll.contentItem, page.Window.window.activeFocusItem, 12, page.coveredBottom)
        }
    }

    ScrollView {
        id: scroll
        objectName: "dashboardScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        // The column sits 32 down: the view scrolls to its last card and 32 beyond.
        contentHeight: column.implicitHeight + 64
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            id: column
            objectName: "dashboardColumn"
            x: 40
            y: 32
            width: Math.min(scroll.availableWidth, 1100) - 80
            spacing: 28

            // While nothing is missing the banner's place takes no room and no spacing.
            Item {
                objectName: "setupBannerPlace"
                Layout.fillWidth: true
                // The state, not the banner's own visibility, which follows this place's.
                visible: page.viewState.setupBanner.isShown
                implicitHeight: setupBanner.implicitHeight
                SetupNeededBanner { id: setupBanner; width: parent.width; bannerState: page.viewState.setupBanner }
            }
            Item {
                objectName: "fourWaysPlace"
                Layout.fillWidth: true
                // The state, as for the banner: a hidden place would hide the card's own visibility with it.
                visible: page.viewState.fourWays.shows
                implicitHeight: fourWaysCard.implicitHeight
                FourWaysCard { id: fourWaysCard; width: parent.width; cardState: page.viewState.fourWays }
            }

            RowLayout {
                objectName: "dashboardHeaderRow"
                Layout.fillWidth: true
                spacing: 32
                // The figures stand in a row only beside the whole map; then the map gives way and
                // scrolls its grid.
                CaptureStatsBlock {
                    Layout.alignment: Qt.AlignBottom
                    Layout.minimumWidth: implicitWidth
                    cellsState: page.viewState.statsBlock
                    availableWidth: column.width - heatMap.implicitWidth - 2 * 32 - 24
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 24 }
                ActivityHeatMapView {
                    id: heatMap
                    Layout.alignment: Qt.AlignBottom | Qt.AlignRight
                    Layout.maximumWidth: 640
                    Layout.minimumWidth: minimumWidth
                    Layout.preferredWidth: implicitWidth
                    Layout.fillWidth: true
                    mapState: page.viewState.heatMap
                }
            }

            ComingUpSection {
                Layout.fillWidth: true
                visible: days.length > 0
                days: page.viewState.upcomingDays
            }

            Item {
                objectName: "focusBriefPlace"
                Layout.fillWidth: true
                implicitHeight: focusBriefCard.implicitHeight
                FocusBriefCard { id: focusBriefCard; width: parent.width; cardState: page.viewState.focusBrief }
            }

            RowLayout {
                objectName: "dashboardBottomRow"
                Layout.fillWidth: true
                spacing: 16
                RecentCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    entries: page.viewState.recentEntries
                    emptyKeyText: page.viewState.recentEmptyKeyText
                    liveCapture: page.viewState.liveCapture
                    onOpenProject: projectId => page.viewState.openProject(projectId)
                    onOpenAll: page.viewState.openAllNotes()
                    onOpenEntry: entryId => page.viewState.openRecentEntry(entryId)
                }
                ActionsCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    tasks: page.viewState.openTasks
                    totalCount: page.viewState.openTaskCount
                    onSeeAll: page.viewState.seeAllTasks()
                    onComplete: taskId => page.viewState.completeTask(taskId)
                    onOpenDetail: taskId => page.viewState.detailTaskId = taskId
                    onOpenProject: projectId => page.viewState.openProject(projectId)
                }
            }

            // Room below the last section for the floating capture card.
            Item { Layout.preferredHeight: 132 - column.spacing }
        }
    }
}
