import TuvoCortivane.Dashboard
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Actions
import QtQuick
import QtQuick.Controls

// The toolbar's bell: the unread dot, the inbox popup below it, and the sheets and alert a row leads to.
ToolButton {
    id: bell
    objectName: "notificationsBell"
    required property NotificationsBellState bellState

    flat: true
    implicitWidth: 34
    implicitHeight: 32
    Accessible.name: "Notifications"
    ToolTip.text: bellState.helpText
    ToolTip.visible: hovered && !inbox.visible
    ToolTip.delay: 500
    contentItem: Item {
        Symbol {
            id: glyph
            anchors.centerIn: parent
            name: "bell"
            size: 18
            color: Palette.secondaryText
        }
        // No number and so no cap: only whether anything is unread.
        Rectangle {
            objectName: "notificationsBellDot"
            visible: bell.bellState.unreadCount > 0
            width: 7
            height: 7
            radius: 3.5
            color: Palette.brand
            border.width: 1
            border.color: Qt.rgba(Palette.onFill.r, Palette.onFill.g, Palette.onFill.b, 0.9)
            x: glyph.x + glyph.width - width / 2 + 4
            y: glyph.y - height / 2 - 3
        }
    }
    onClicked: bellState.toggle()
    Component.onCompleted: bellState.appeared()

    Popup {
        id: inbox
        objectName: "notificationsInboxPopup"
        y: bell.height + 4
        x: Math.min(0, bell.width - width)
        width: 380
        height: 440
        padding: 0
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: bell.bellState.isPresented = false
        background: Rectangle {
            color: Palette.raisedSurface
            radius: 10
            border.width: 1
            border.color: Palette.separator
        }
        contentItem: NotificationsInbox { bellState: bell.bellState }
    }

    // The state decides; closing the popup by Escape or a click elsewhere tells it back.
    Connections {
        target: bell.bellState
        function onIsPresentedChanged() {
            if (bell.bellState.isPresented)
                inbox.open()
            else
                inbox.close()
        }
    }

    Loader {
        objectName: "notificationsTaskSheetLoader"
        active: bell.bellState.taskRequest.length > 0
        sourceComponent: TaskDetailSheet {
            taskId: bell.bellState.taskRequest
            onClosed: bell.bellState.taskRequest = ""
            onOpenEntry: (entryId, taskId) => bell.bellState.openTaskEntry(entryId)
            Component.onCompleted: open()
        }
    }

    Loader {
        objectName: "notificationsFocusBriefLoader"
        active: bell.bellState.showFocusBrief && bell.bellState.focusBrief !== null
        sourceComponent: NotificationFocusBriefSheet {
            cardState: bell.bellState.focusBrief
            onClosed: bell.bellState.showFocusBrief = false
            Component.onCompleted: open()
        }
    }

    AlertWindow {
        objectName: "notificationsUnavailableAlert"
        modality: Qt.WindowModal
        visible: bell.bellState.showUnavailable
        symbolName: "exclamationmark.triangle.fill"
        heading: "No longer available"
        message: "It was deleted, or it isn’t shared with you anymore."
        onDismissed: bell.bellState.showUnavailable = false
        onReturnPressed: bell.bellState.showUnavailable = false

        ProminentButton {
            objectName: "notificationsUnavailableOK"
            text: "OK"
            highlighted: true
            onClicked: bell.bellState.showUnavailable = false
        }
    }
}
