import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import TuvoCortivane.Settings
import TuvoCortivane.Components

// The Claude Connectors page: the hosted MCP address, the first thing to try, and personal access tokens.
Item {
    id: page
    property ConnectorsSettingsPageState pageState: ConnectorsSettingsPageState {}
    readonly property color secondary: Palette.secondaryText
    readonly property color brand: Palette.accent
    readonly property color danger: Palette.destructive

    objectName: "connectorsSettingsPage"
    Component.onCompleted: pageState.appear()

    component SectionHeader: Label {
        font.weight: Font.DemiBold
        font.pixelSize: 13
        Layout.topMargin: 14
    }
    component Caption: Label {
        Layout.fillWidth: true
        font.pixelSize: 11
        color: page.secondary
        wrapMode: Text.WordWrap
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width - 48
            x: 24
            spacing: 8

            Label { text: "Claude Connectors"; font.pixelSize: 22; font.weight: Font.DemiBold; Layout.topMargin: 20 }

            SectionHeader { text: "Claude Connectors" }
            Caption { text: "Connect Tuvo Cortivane to Claude — claude.ai, Claude Desktop, or Claude Code — to chat with your Cortivane: notes, meetings, tasks, projects, and your Focus Brief." }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Label { text: "MCP Server URL" }
                Item { Layout.fillWidth: true }
                TextEdit {
                    objectName: "connectorsServerURL"
                    Layout.maximumWidth: 320
                    text: page.pageState.serverURL
                    readOnly: true
                    selectByMouse: true
                    font.family: "monospace"
                    font.pixelSize: 11
                    color: palette.text
                }
                ToolButton {
                    id: copyURLButton
                    objectName: "connectorsCopyURL"
                    property bool copied: false
                    ToolTip.visible: hovered
                    ToolTip.text: copied ? "Copied" : "Copy URL"
                    contentItem: Symbol { name: "doc.on.doc"; color: page.secondary }
                    onClicked: {
                        page.pageState.copyServerURL()
                        copied = true
                    }
                }
            }
            Caption { text: "Tuvo Cortivane is listed in Claude's connector directory — Settings → Connectors → Connect. Or add this URL via Add custom connector. Either way, sign in with your Tuvo account — no token needed." }
            Caption { text: "Claude Code and scripts use the same URL, with a personal access token below." }

            SectionHeader { text: "First thing to try" }
            Caption { text: "Once Tuvo is connected, say \"map my dodor\" to your assistant. It turns what it already knows about you into projects, notes and your Current Focus here, and asks before it writes anything. Then open Dodor to see the map." }
            Label {
                objectName: "connectorsStarterSkills"
                text: "<a href=\"docs\">Starter skills: map my dodor, daily brief, save to dodor, weekly review</a>"
                textFormat: Text.StyledText
                font.pixelSize: 11
                linkColor: page.brand
                onLinkActivated: page.pageState.openStarterSkills()
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }

            SectionHeader { text: "Personal Access Tokens" }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    objectName: "connectorsTokenLabel"
                    Layout.fillWidth: true
                    placeholderText: "Token label"
                    text: page.pageState.newTokenLabel
                    onTextEdited: page.pageState.newTokenLabel = text
                    onAccepted: if (page.pageState.canGenerate) page.pageState.generateToken()
                }
                Button {
                    objectName: "connectorsGenerate"
                    text: page.pageState.isGenerating ? "" : "Generate Token"
                    enabled: page.pageState.canGenerate
                    onClicked: page.pageState.generateToken()
                    SmallSpinner {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        running: page.pageState.isGenerating
                        visible: running
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "Access" }
                Item { Layout.fillWidth: true }
                Button {
                    id: accessButton
                    objectName: "connectorsAccessMenuButton"
                    text: page.pageState.accessMenuLabel
                    enabled: page.pageState.accessMenuEnabled
                    ToolTip.visible: hovered && !accessMenu.visible
                    ToolTip.text: page.pageState.accessMenuHelp
                    onClicked: accessMenu.open()
                    Menu {
                        id: accessMenu
                        objectName: "connectorsAccessMenu"
                        y: accessButton.height
                        AppMenuItem {
                            checkable: true
                            objectName: "accessWholeDodor"
                            text: "Whole dodor"
                            checked: page.pageState.wholeDodorChosen
                            onTriggered: page.pageState.chooseWholeDodor()
                        }
                        MenuSeparator { visible: page.pageState.projects.length > 0 }
                        MenuItem {
                            text: "Limit to"
                            enabled: false
                            visible: page.pageState.projects.length > 0
                            height: visible ? implicitHeight : 0
                        }
                        Instantiator {
                            model: page.pageState.projects
                            delegate: AppMenuItem {
                                checkable: true
                                required property var modelData
                                text: modelData.name
                                checked: modelData.chosen
                                onTriggered: page.pageState.setProjectChosen(modelData.id, checked)
                            }
                            onObjectAdded: (index, object) => accessMenu.insertItem(index + 3, object)
                            onObjectRemoved: (index, object) => accessMenu.removeItem(object)
                        }
                    }
                }
            }
            Caption { objectName: "connectorsAccessCaption"; text: page.pageState.accessCaption }

            RowLayout {
                objectName: "connectorsLoading"
                visible: page.pageState.isLoadingTokens
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                SmallSpinner { running: parent.visible; Layout.preferredWidth: 18; Layout.preferredHeight: 18 }
                Label { text: "Loading tokens…"; color: page.secondary; font.pixelSize: 11 }
            }
            Caption {
                objectName: "connectorsEmpty"
                visible: !page.pageState.isLoadingTokens && page.pageState.tokens.length === 0
                text: "No personal access tokens yet. You only need one for Claude Code or scripts — claude.ai and Claude Desktop sign in with the URL above. Tokens issued by that sign-in show here as \"Claude (OAuth)\" and can be revoked."
            }
            Repeater {
                objectName: "connectorsTokenRows"
                model: KeptRows { rows: page.pageState.isLoadingTokens ? [] : page.pageState.tokens }
                delegate: RowLayout {
                    required property var modelData
                    required property int index
                    objectName: "connectorsToken_" + index
                    Layout.fillWidth: true
                    Layout.preferredWidth: parent ? parent.width : 0
                    spacing: 8
                    ColumnLayout {
                        spacing: 2
                        Label { text: modelData.label; font.weight: Font.Medium }
                        RowLayout {
                            visible: modelData.scope !== ""
                            spacing: 4
                            Symbol { name: "lock"; color: page.brand; size: 12 }
                            Label { text: modelData.scope; color: page.brand; font.pixelSize: 11 }
                        }
                        Label { text: modelData.usage; color: page.secondary; font.pixelSize: 11 }
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "connectorsRevoke_" + index
                        text: "Revoke"
                        palette.buttonText: page.danger
                        onClicked: page.pageState.revokeToken(modelData.id)
                    }
                }
            }
            Label {
                objectName: "connectorsError"
                visible: page.pageState.errorText !== ""
                Layout.fillWidth: true
                text: page.pageState.errorText
                color: page.danger
                font.pixelSize: 11
                wrapMode: Text.WordWrap
            }
            Item { Layout.preferredHeight: 20 }
        }
    }

    // The new token, shown once. Modal: while it is open the keyboard stays in the sheet.
    Popup {
        objectName: "newTokenSheetPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        visible: page.pageState.newTokenSheet !== null
        closePolicy: Popup.CloseOnEscape
        padding: 0
        onClosed: page.pageState.dismissNewToken()
        contentItem: Loader {
            active: page.pageState.newTokenSheet !== null
            focus: true
            sourceComponent: NewMCPTokenSheet { sheetState: page.pageState.newTokenSheet; focus: true }
        }
    }
}
