import TuvoCortivane
import TuvoCortivane.Appearance
import TuvoCortivane.Shell
import TuvoCortivane.Updates
import TuvoCortivane.Capture
import TuvoCortivane.MainWindow
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Its colours, and its controls', follow the appearance (AppWindow).
AppWindow {
    id: window
    objectName: "mainWindow"
    title: "Tuvo Cortivane"
    // Its size and minimum, less on a screen too small to hold them with the window manager's frame.
    WindowFit {
        window: window
        preferredSize: Qt.size(1100, 720)
        minimumSize: Qt.size(900, 600)
    }
    visible: true

    menuBar: AppMenuBar {}

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "backendMissingBanner"
            visible: !AppConfiguration.backendConfigured
            Layout.fillWidth: true
            Layout.margins: visible ? 12 : 0
            implicitHeight: problemText.implicitHeight + 24
            radius: 8
            // Drawn in a first start's first frame, which then needs no program for smoothed edges.
            antialiasing: false
            color: Palette.raisedSurface
            border.color: Palette.warning

            Label {
                id: problemText
                objectName: "backendProblemText"
                anchors.fill: parent
                anchors.margins: 12
                wrapMode: Text.WordWrap
                color: Palette.text
                text: AppConfiguration.backendProblem
            }
        }

        // A sentence the app says once (settings reset, a sign-in the keyring did not keep) until dismissed;
        // at the top, unless one of the app's floating panels (the island's coach card) covers that band,
        // then at the bottom: a notice is never under another surface.
        Item {
            id: noticeTop
            objectName: "appNoticeTopSlot"
            Layout.fillWidth: true
            implicitHeight: notice.parent === noticeTop ? notice.slotHeight : 0
        }

        RootView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            rootState: RootViewState {}
            toolbarState: MainToolbarState {}
            recordState: RecordToolbarButtonState {}
            updater: UpdaterService
        }

        Item {
            id: noticeBottom
            objectName: "appNoticeBottomSlot"
            Layout.fillWidth: true
            implicitHeight: notice.parent === noticeBottom ? notice.slotHeight : 0
        }
    }

    PanelCoverWatch {
        id: noticeCover
        item: noticeTop
        extent: notice.slotHeight
    }
    // Nor over a sheet or dialog open in the window: in the other slot where its controls are, under them
    // while both slots would cover some.
    NoticeClearance {
        id: noticeClearance
        readonly property real atTop: noticeTop.y + 12
        readonly property real atBottom: noticeTop.parent.height - notice.slotHeight + 12
        area: noticeTop.parent
        notice: notice.contentItem
        active: notice.visible
        scans: false
        noticeX: 12
        noticeWidth: noticeTop.width - 24
        noticeHeight: notice.implicitHeight
        preferred: noticeCover.covered ? [atBottom, atTop] : [atTop, atBottom]
    }

    // Drawn on the window's overlay, so a sheet or dialog open in the window never stands above it either.
    Popup {
        id: notice
        objectName: "appNoticePopup"
        readonly property real slotHeight: visible ? implicitHeight + 24 : 0
        parent: noticeClearance.y === noticeClearance.atBottom ? noticeBottom : noticeTop
        visible: AppNotices.text.length > 0
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        // Above the window's sheets and dialogs, whose z is left at its default, unless it would cover one
        // of their controls.
        z: noticeClearance.clear ? 1000 : -1
        padding: 0
        x: 12
        y: 12
        width: parent ? parent.width - 24 : 0
        background: Item {}

        contentItem: Rectangle {
            objectName: "appNoticeBanner"
            implicitHeight: noticeRow.implicitHeight + 24
            radius: 8
            color: Palette.raisedSurface
            border.color: Palette.warning

            RowLayout {
                id: noticeRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12

                Label {
                    objectName: "appNoticeText"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: Palette.text
                    text: AppNotices.text
                }
                Button {
                    objectName: "appNoticeDismiss"
                    text: "Dismiss"
                    onClicked: AppNotices.dismiss()
                }
            }
        }
    }

    // The application menu's keys, active whenever this window has focus, also while a sheet holds the
    // keyboard (a window's shortcut would be blocked by any open modal popup).
    Shortcut {
        objectName: "settingsShortcut"
        sequence: "Ctrl+,"
        context: Qt.ApplicationShortcut
        enabled: window.active
        onActivated: QuorvelMacApp.openSettings()
    }
    Shortcut {
        objectName: "quitShortcut"
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        enabled: window.active
        onActivated: QuorvelMacApp.quit()
    }

    // The one-time consent before meeting recording, shown while the shared gate asks for it.
    RecordingConsentSheet {
        model: RecordingConsentSheetModel {}
    }
}
