import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.ProjectList
import TuvoCortivane.SharePicker
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs

// One note in a notes list: its source or progress, title, state line (processing, failure or preview)
// and a meta line with its time, project and who shared it. The actions button shows while the pointer is
// over the row; the same actions open on a secondary click anywhere on the row.
Item {
    id: row
    required property EntryListRowState rowState
    readonly property bool isHovering: hover.hovered
    // The list's current row shows its actions too, so Tab reaches them without the pointer.
    property bool isCurrent: false
    readonly property bool showsActions: isHovering || isCurrent
    // The menus and the save dialog are made when first opened: a list makes and reuses many rows, and
    // most rows never open theirs.
    property Menu actionsMenu: null
    property Menu sharePicker: null
    property FileDialog saveDialog: null
    // A change failed: one sentence for the host's error line.
    signal notice(string sentence)

    implicitHeight: content.implicitHeight + 8
    implicitWidth: 360

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint) => row.openActions(null, eventPoint.position)
    }
    Connections {
        target: row.rowState
        function onNotice(sentence) { row.notice(sentence) }
        function onShareRequested(text, fileName) {
            picker.text = text
            picker.fileName = fileName
            if (!row.sharePicker)
                row.sharePicker = shareMenuComponent.createObject(row)
            row.sharePicker.popup(row, 0, row.height)
        }
    }

    Row {
        id: content
        x: 0
        y: 4
        width: row.width
        spacing: 12

        Item {
            id: icon
            objectName: "entryRowIcon"
            width: 28
            height: 28
            readonly property color tint: row.rowState.hasFailure ? Palette.warning : Palette.brand
            Rectangle {
                id: iconFill
                anchors.fill: parent
                radius: 14
                color: Qt.rgba(icon.tint.r, icon.tint.g, icon.tint.b, 0.12)
            }
            SmallSpinner {
                objectName: "entryRowSpinner"
                anchors.centerIn: parent
                visible: row.rowState.isInProgress && !row.rowState.isStalled
                width: 14
                height: 14
                color: Palette.brand
            }
            Symbol {
                objectName: "entryRowSymbol"
                anchors.centerIn: parent
                visible: !row.rowState.isInProgress || row.rowState.isStalled
                name: row.rowState.isStalled ? row.rowState.stillSymbol : row.rowState.iconSymbol
                size: row.rowState.hasFailure ? 12 : 15
                color: Palette.readableOn(icon.tint, iconFill.color, row.isCurrent ? Palette.selection : "transparent")
            }
        }

        Column {
            id: texts
            width: content.width - icon.width - actionsButton.width - 2 * content.spacing
            spacing: 3

            Label {
                objectName: "entryRowTitle"
                width: parent.width
                text: row.rowState.title
                textFormat: Text.PlainText
                // A right-to-left title still starts at the left, as in the sidebar.
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Palette.text
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            Rectangle {
                objectName: "entryRowProcessing"
                visible: row.rowState.isInProgress
                width: processingRow.implicitWidth + 16
                height: processingRow.implicitHeight + 6
                radius: height / 2
                color: Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.12)
                Row {
                    id: processingRow
                    anchors.centerIn: parent
                    spacing: 5
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "sparkles"
                        size: 10
                        color: Palette.accent
                    }
                    Label {
                        objectName: "entryRowProcessingLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.rowState.processingLabel
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Palette.accent
                    }
                }
            }

            // Far past processing's usual minute: how long, and what to do.
            Label {
                objectName: "entryRowStall"
                visible: row.rowState.isStalled
                width: parent.width
                text: row.rowState.stallText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 12
                color: Palette.secondaryText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Rectangle {
                id: failureChip
                objectName: "entryRowFailureChip"
                visible: !row.rowState.isInProgress && row.rowState.hasFailure
                width: failureLabel.implicitWidth + 16
                height: failureLabel.implicitHeight + 6
                radius: height / 2
                color: Qt.rgba(Palette.warning.r, Palette.warning.g, Palette.warning.b, 0.12)
                Label {
                    id: failureLabel
                    objectName: "entryRowFailureLabel"
                    anchors.centerIn: parent
                    text: row.rowState.failureLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Palette.readableOn(Palette.warning, parent.color, row.isCurrent ? Palette.selection : "transparent")
                }
                HoverHandler { id: failureHover }
                ToolTip.visible: failureHover.hovered
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: row.rowState.failureHeadline
            }
            Label {
                objectName: "entryRowFailureReason"
                visible: failureChip.visible
                width: parent.width
                text: row.rowState.failureReason
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 12
                color: Palette.secondaryText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Label {
                objectName: "entryRowPreview"
                visible: !row.rowState.isInProgress && !row.rowState.hasFailure
                width: parent.width
                text: row.rowState.preview
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 12
                color: Palette.secondaryText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            Label {
                objectName: "entryRowUnsaved"
                visible: text !== ""
                width: parent.width
                text: row.rowState.unsavedNotice
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 12
                color: row.isCurrent ? Palette.readableOn(Palette.warning, Palette.selection) : Palette.warning
                wrapMode: Text.Wrap
            }

            Row {
                id: meta
                objectName: "entryRowMeta"
                spacing: 6
                // What the time and the shared badge leave the project chip; below 40 px the chip goes.
                readonly property real chipRoom: texts.width - timestamp.implicitWidth - spacing
                                                 - (sharedBadge.visible ? sharedBadge.width + spacing : 0)
                Label {
                    id: timestamp
                    objectName: "entryRowTimestamp"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.rowState.timestamp
                    font.pixelSize: 11
                    // The current row lies on the list's highlight, a tint the plain caption grey is too faint for.
                    color: row.isCurrent ? Palette.readableOn(Palette.tertiaryText, Palette.selection) : Palette.tertiaryText
                }
                ProjectChip {
                    objectName: "entryRowProjectChip"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.rowState.showsProjectChip && chipState.showsChip && meta.chipRoom >= 40
                    width: Math.min(implicitWidth, meta.chipRoom)
                    projectId: row.rowState.showsProjectChip ? row.rowState.projectId : ""
                    canOpen: true
                    onOpenProject: (projectId) => row.rowState.openProject(projectId)
                }
                Rectangle {
                    id: sharedBadge
                    objectName: "entryRowSharedBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.rowState.isShared
                    // The badge elides its text before it runs out of the row.
                    width: Math.min(Math.ceil(sharedRow.naturalWidth) + 12, texts.width - timestamp.implicitWidth - meta.spacing)
                    height: sharedRow.implicitHeight + 4
                    radius: height / 2
                    color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.12)
                    Row {
                        id: sharedRow
                        anchors.centerIn: parent
                        spacing: 3
                        readonly property real naturalWidth: sharedSymbol.width + spacing + sharedTextMetrics.advanceWidth
                        TextMetrics {
                            id: sharedTextMetrics
                            font: sharedText.font
                            text: row.rowState.sharedText
                        }
                        Symbol {
                            id: sharedSymbol
                            objectName: "entryRowSharedSymbol"
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.rowState.sharedSymbol
                            size: 10
                            color: Palette.secondaryText
                        }
                        Label {
                            id: sharedText
                            objectName: "entryRowSharedText"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(0, Math.min(Math.ceil(sharedTextMetrics.advanceWidth),
                                                        sharedBadge.width - 12 - sharedSymbol.width - sharedRow.spacing))
                            elide: Text.ElideRight
                            text: row.rowState.sharedText
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: Palette.secondaryText
                        }
                    }
                    HoverHandler { id: sharedHover }
                    ToolTip.visible: sharedHover.hovered
                    ToolTip.delay: AppToolTip.delay
                    ToolTip.text: row.rowState.sharedToolTip
                }
            }
        }

        AbstractButton {
            id: actionsButton
            objectName: "entryRowActionsButton"
            implicitWidth: 22
            implicitHeight: 20
            opacity: row.showsActions ? 1 : 0
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
            // Clicks only while it shows; disabled while an action runs.
            enabled: row.showsActions && !row.rowState.isWorking
            hoverEnabled: true
            // Not over the menu it opened.
            ToolTip.visible: hovered && !(row.actionsMenu && row.actionsMenu.visible)
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: qsTr("Actions for this entry")
            Accessible.name: qsTr("Actions for this entry")
            onClicked: row.openActions(actionsButton, Qt.point(0, actionsButton.height))
            contentItem: Symbol {
                name: "ellipsis"
                size: 12
                color: Palette.secondaryText
                opacity: row.rowState.isWorking ? 0.35 : 1
            }
        }
    }

    // The menu is built from the state's items each time it opens.
    function openActions(anchorItem, position) {
        if (!actionsMenu)
            actionsMenu = actionsMenuComponent.createObject(row)
        fillMenu()
        if (anchorItem)
            actionsMenu.popup(anchorItem, position.x, position.y)
        else
            actionsMenu.popup(row, position.x, position.y)
    }

    // A row given to another note closes what it had open for the last one.
    function closePopups() {
        if (actionsMenu)
            actionsMenu.close()
        if (sharePicker)
            sharePicker.close()
    }

    property var builtSubmenus: []
    function fillMenu() {
        const actions = actionsMenu
        while (actions.count > 0) {
            const taken = actions.takeItem(0)
            if (taken)
                taken.destroy()
        }
        for (const submenu of builtSubmenus)
            submenu.destroy()
        builtSubmenus = []
        const items = row.rowState.items
        for (const entry of items) {
            if (entry.divider) {
                actions.addItem(separatorComponent.createObject(null))
            } else if (entry.choices.length > 0) {
                const submenu = submenuComponent.createObject(null, { title: entry.title, objectName: "rowMenu_" + entry.action })
                for (let i = 0; i < entry.choices.length; ++i) {
                    const choice = entry.choices[i]
                    if (choice.divider) {
                        submenu.addItem(separatorComponent.createObject(null))
                        continue
                    }
                    submenu.addItem(itemComponent.createObject(null, {
                        objectName: "rowChoice_" + entry.action + "_" + i,
                        text: choice.title, enabled: choice.enabled,
                        rowAction: entry.action, target: choice.target, isChoice: true }))
                }
                actions.addMenu(submenu)
                builtSubmenus.push(submenu)
            } else {
                actions.addItem(itemComponent.createObject(null, {
                    objectName: "rowItem_" + entry.action, text: entry.title,
                    rowAction: entry.action, destructive: entry.destructive }))
            }
        }
    }

    Component {
        id: actionsMenuComponent
        Menu { objectName: "entryRowMenu" }
    }
    Component {
        id: separatorComponent
        MenuSeparator {}
    }
    Component {
        id: submenuComponent
        Menu {}
    }
    Component {
        id: itemComponent
        MenuItem {
            id: menuEntry
            property string rowAction
            property string target
            property bool isChoice: false
            property bool destructive: false
            contentItem: Label {
                text: menuEntry.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                opacity: menuEntry.enabled ? 1 : 0.45
                color: menuEntry.highlighted ? menuEntry.palette.highlightedText
                     : menuEntry.destructive ? Palette.destructive : Palette.text
            }
            onTriggered: isChoice ? row.rowState.choose(rowAction, target) : row.rowState.run(rowAction)
        }
    }

    NoteSharePicker {
        id: picker
        onFailed: (sentence) => row.notice(sentence)
    }
    Component {
        id: shareMenuComponent
        Menu {
            objectName: "entryRowSharePicker"
            MenuItem {
                objectName: "entryRowShareCopy"
                text: qsTr("Copy")
                onTriggered: picker.copy()
            }
            MenuItem {
                objectName: "entryRowShareEmail"
                text: qsTr("Email…")
                onTriggered: picker.email()
            }
            MenuItem {
                objectName: "entryRowShareSaveAs"
                text: qsTr("Save as…")
                onTriggered: {
                    if (!row.saveDialog)
                        row.saveDialog = saveDialogComponent.createObject(row, { picker: picker })
                    row.saveDialog.open()
                }
            }
        }
    }
    Component {
        id: saveDialogComponent
        NoteSaveDialog { objectName: "entryRowSaveDialog" }
    }
}
