import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The inbox popup's content: header with "Mark all read", then the spinner, the rows or the empty state.
// It loads nothing itself; it shows what the inbox holds.
Item {
    id: inbox
    objectName: "notificationsInbox"
    required property NotificationsBellState bellState
    implicitWidth: 380
    implicitHeight: 440

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            Label {
                text: "Notifications"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Palette.text
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "notificationsMarkAllRead"
                visible: inbox.bellState.unreadCount > 0
                text: "Mark all read"
                font.pixelSize: 11
                color: Palette.accent
                font.underline: markAllArea.containsMouse
                Accessible.role: Accessible.Button
                Accessible.name: text
                MouseArea {
                    id: markAllArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: inbox.bellState.markAllRead()
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }

        LoadFailureBanner {
            objectName: "notificationsLoadError"
            Layout.fillWidth: true
            Layout.margins: visible ? 8 : 0
            text: inbox.bellState.loadError
            onRetry: inbox.bellState.retryLoad()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SmallSpinner {
                objectName: "notificationsLoading"
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: inbox.bellState.isLoading && inbox.bellState.isEmpty
                running: visible
            }

            ListView {
                id: list
                objectName: "notificationsList"
                anchors.fill: parent
                clip: true
                visible: !inbox.bellState.isEmpty
                model: inbox.bellState.rows
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                // The list keys move the current notification, Return opens it as a click does.
                activeFocusOnTab: true
                keyNavigationEnabled: false
                currentIndex: -1
                highlightMoveDuration: 0
                highlight: ListKeyRing { visible: list.activeFocus; radius: 6 }
                // Tab into the list lands on a row the ring shows, not on none.
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                Keys.onPressed: event => {
                    if (ListKeyMove.moveCurrent(list, event.key, event.modifiers)) {
                        event.accepted = true
                    } else if (list.currentIndex >= 0 && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
                        inbox.bellState.tapRow(list.currentIndex)
                        event.accepted = true
                    }
                }
                delegate: Column {
                    id: entry
                    required property int index
                    required property string title
                    required property string body
                    required property string symbol
                    required property bool isUnread
                    required property bool opensDestination
                    required property string createdAtText
                    width: ListView.view.width
                    NotificationRow {
                        width: entry.width
                        title: entry.title
                        body: entry.body
                        symbol: entry.symbol
                        isUnread: entry.isUnread
                        opensDestination: entry.opensDestination
                        createdAtText: entry.createdAtText
                        onTapped: inbox.bellState.tapRow(entry.index)
                    }
                    Rectangle {
                        x: 44
                        width: entry.width - 44
                        height: 1
                        color: Palette.separator
                    }
                }
            }

            ColumnLayout {
                objectName: "notificationsEmpty"
                anchors.fill: parent
                // A failed load is no empty inbox: the line above it speaks alone.
                visible: inbox.bellState.isEmpty && !inbox.bellState.isLoading && inbox.bellState.loadError.length === 0
                spacing: 8
                Item { Layout.fillHeight: true }
                Symbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: "bell.slash"
                    size: 26
                    color: Palette.tertiaryText
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Nothing yet"
                    color: Palette.secondaryText
                }
                Label {
                    Layout.fillWidth: true
                    Layout.leftMargin: 28
                    Layout.rightMargin: 28
                    text: "Shares, connection requests and actions assigned to you show up here."
                    font.pixelSize: 11
                    color: Palette.tertiaryText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Item { Layout.fillHeight: true }
            }
        }
    }
}
