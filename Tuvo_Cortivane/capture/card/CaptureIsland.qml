import TuvoCortivane.Capture
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The typed capture card: banners, mode chips, attachments or a held link, the growing field and one
// round button that sends what was typed or starts a voice note; the recording bar while a capture runs.
// Everything it shows comes from its state; it only lays it out.
Item {
    id: island
    objectName: "captureIsland"

    property CaptureIslandState islandState: CaptureIslandState {}
    // The question of an ask result (the state has already handed it to the main window).
    signal ask(string question)

    readonly property color brand: Palette.brand
    implicitWidth: 720
    implicitHeight: card.implicitHeight

    // On screen: the card shows recordings itself (no floating panel) and runs its launch switches.
    property bool onScreen: false
    function followVisibility() {
        if (visible !== onScreen) {
            onScreen = visible
            if (visible)
                islandState.appear()
            else
                islandState.disappear()
        }
    }
    Component.onCompleted: {
        islandState.view = island
        followVisibility()
    }
    onVisibleChanged: followVisibility()
    Component.onDestruction: if (onScreen) islandState.disappear()

    Connections {
        target: island.islandState
        function onAsk(question) { island.ask(question) }
        function onFocusFieldRequested() { field.forceActiveFocus() }
        function onTextReplaced() { field.cursorPosition = field.length }
        function onImporterKindChanged() {
            if (island.islandState.importerKind !== "")
                importer.open()
        }
    }

    // The card surface: a rounded, slightly raised panel with a soft border.
    Rectangle {
        id: card
        objectName: "captureCard"
        width: Math.min(parent.width, 720)
        anchors.horizontalCenter: parent.horizontalCenter
        implicitHeight: content.implicitHeight + 28
        radius: 26
        color: Palette.raisedSurface
        border.width: 1
        border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.12)

        Rectangle {
            objectName: "dropHighlight"
            anchors.fill: parent
            radius: 26
            color: "transparent"
            border.width: 2
            border.color: island.brand
            visible: island.islandState.isDropTargeted
        }

        DropArea {
            objectName: "captureDropArea"
            anchors.fill: parent
            keys: ["text/uri-list"]
            onEntered: drag => island.islandState.isDropTargeted = true
            onExited: island.islandState.isDropTargeted = false
            onDropped: drop => {
                island.islandState.isDropTargeted = false
                if (island.islandState.handleDrop(drop.urls))
                    drop.acceptProposedAction()
                else
                    drop.accepted = false
            }
        }

        ColumnLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 14
            spacing: 10

            CaptureBanner {
                objectName: "confirmationBanner"
                visible: island.islandState.confirmation.length > 0
                symbol: "checkmark.circle.fill"
                tint: Palette.success
                text: island.islandState.confirmation
                Layout.fillWidth: true
            }
            CaptureBanner {
                objectName: "errorBanner"
                visible: island.islandState.errorMessage.length > 0
                symbol: "exclamationmark.triangle.fill"
                tint: Palette.destructive
                text: island.islandState.errorMessage
                Layout.fillWidth: true
            }

            CaptureRecordingBar {
                visible: island.islandState.showsRecordingBar
                islandState: island.islandState
                Layout.fillWidth: true
                // Taller while a full disk's sentence wraps in it.
                Layout.preferredHeight: Math.max(46, implicitHeight)
            }

            ColumnLayout {
                objectName: "composerArea"
                visible: !island.islandState.showsRecordingBar
                spacing: 12
                Layout.fillWidth: true

                RowLayout {
                    objectName: "modeRow"
                    spacing: 6
                    Layout.fillWidth: true
                    Repeater {
                        model: KeptRows { rows: island.islandState.modeChips }
                        delegate: AbstractButton {
                            id: chip
                            required property var modelData
                            objectName: "modeChip_" + modelData.mode
                            enabled: modelData.enabled
                            opacity: modelData.locked ? 0.4 : 1
                            padding: 0
                            implicitWidth: chipRow.implicitWidth + 20
                            implicitHeight: chipRow.implicitHeight + 10
                            hoverEnabled: true
                            ToolTip.visible: hovered
                            ToolTip.delay: AppToolTip.delay
                            ToolTip.text: modelData.help
                            onClicked: island.islandState.selectMode(modelData.mode)
                            ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: height / 2; visible: parent.visualFocus }
                            background: Rectangle {
                                radius: height / 2
                                color: chip.modelData.selected ? Palette.prominentFill
                                                               : Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.06)
                            }
                            contentItem: Item {
                                RowLayout {
                                    id: chipRow
                                    anchors.centerIn: parent
                                    spacing: 4
                                    Symbol {
                                        name: chip.modelData.symbol
                                        size: 12
                                        color: chip.modelData.selected ? Palette.onFill : Palette.secondaryText
                                    }
                                    Label {
                                        text: chip.modelData.label
                                        font.pixelSize: 11
                                        font.weight: Font.DemiBold
                                        color: chip.modelData.selected ? Palette.onFill : Palette.secondaryText
                                    }
                                }
                            }
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "progressLabel"
                        visible: island.islandState.isSubmitting && text.length > 0
                        text: island.islandState.progressLabel
                        font.pixelSize: 11
                        color: Palette.secondaryText
                    }
                    SmallSpinner {
                        objectName: "progressSpinner"
                        visible: island.islandState.isSubmitting
                        running: visible
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                    }
                }

                CaptureAttachmentStrip {
                    visible: island.islandState.attachmentCount > 0
                    islandState: island.islandState
                    Layout.fillWidth: true
                }

                CaptureLinkChip {
                    visible: island.islandState.hasLink
                    islandState: island.islandState
                    Layout.fillWidth: true
                }

                RowLayout {
                    objectName: "bottomBar"
                    spacing: 12
                    Layout.fillWidth: true

                    CaptureAttachMenu {
                        islandState: island.islandState
                    }

                    Rectangle {
                        id: fieldCapsule
                        radius: 23
                        color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.05)
                        border.width: 1
                        border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)
                        Layout.fillWidth: true
                        // One to five lines.
                        Layout.preferredHeight: Math.min(Math.max(field.contentHeight, field.font.pixelSize * 1.3),
                                                         field.font.pixelSize * 1.3 * 5) + 20

                        TextArea {
                            id: field
                            objectName: "captureField"
                            // Tab goes on to the next control, as from every field of a form.
                            Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 14
                            anchors.topMargin: 10
                            anchors.bottomMargin: 10
                            padding: 0
                            background: null
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: 15
                            placeholderText: island.islandState.placeholder
                            text: island.islandState.text
                            enabled: !island.islandState.isSubmitting
                            onTextChanged: if (text !== island.islandState.text) island.islandState.text = text
                            // Return sends; Shift+Return starts a new line.
                            Keys.onReturnPressed: event => {
                                if (event.modifiers & Qt.ShiftModifier) {
                                    event.accepted = false
                                    return
                                }
                                island.islandState.submit()
                            }
                            Keys.onEnterPressed: island.islandState.submit()
                        }
                    }

                    CaptureRoundButton {
                        objectName: "sendButton"
                        visible: island.islandState.hasContent
                        symbol: "arrow.up"
                        bold: true
                        enabled: island.islandState.canSubmit
                        help: island.islandState.sendHelp
                        onClicked: island.islandState.submit()
                    }
                    CaptureRoundButton {
                        objectName: "micButton"
                        visible: !island.islandState.hasContent
                        symbol: "mic.fill"
                        enabled: island.islandState.micEnabled
                        help: island.islandState.micHelp
                        onClicked: island.islandState.toggleVoiceNote()
                    }
                }
            }
        }
    }

    FileChooserRequest {
        id: importer
        objectName: "captureImporter"
        mode: FileChooserRequest.OpenFiles
        title: island.islandState.importerKind === "photo" ? "Choose photos" : "Choose files"
        nameFilters: island.islandState.importerNameFilters
        widgetOnly: island.islandState.nonNativePanels
        onAccepted: (files) => {
            island.islandState.importerKind = ""
            island.islandState.handleImport(files)
        }
        onRejected: island.islandState.importerKind = ""
    }
}
