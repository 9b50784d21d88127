import TuvoCortivane.Projects
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The band across a project's page: the emoji tile, the name, the folder and up to five keywords, the
// three counters, then the tab segments, Share and Ask.
ColumnLayout {
    id: root
    objectName: "projectHeaderBar"
    required property ProjectDetailViewState page
    readonly property ProjectHeaderBarState header: page.header
    property bool showShare: false
    spacing: 16

    RowLayout {
        Layout.fillWidth: true
        spacing: 16

        RowLayout {
            objectName: "projectIdentity"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 14

            Rectangle {
                objectName: "projectEmojiTile"
                implicitWidth: 52
                implicitHeight: 52
                radius: 12
                color: root.header.tileColor
                Label {
                    objectName: "projectEmoji"
                    anchors.centerIn: parent
                    text: root.header.emoji
                    textFormat: Text.PlainText
                    font.pixelSize: 34
                    font.family: "Noto Color Emoji"
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 3
                Label {
                    objectName: "projectName"
                    Layout.fillWidth: true
                    text: root.header.name
                    textFormat: Text.PlainText
                    font.pixelSize: 24
                    font.bold: true
                    elide: Text.ElideRight
                    color: Palette.text
                }
                Label {
                    objectName: "projectFolderName"
                    Layout.fillWidth: true
                    visible: root.header.themeName.length > 0
                    text: root.header.themeName
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    color: Palette.secondaryText
                }
                Row {
                    objectName: "projectKeywords"
                    visible: root.header.keywordChips.length > 0
                    Layout.fillWidth: true
                    clip: true
                    spacing: 4
                    Repeater {
                        model: root.header.keywordChips
                        delegate: Rectangle {
                            required property string modelData
                            objectName: "projectKeywordChip"
                            implicitWidth: chipText.implicitWidth + 12
                            implicitHeight: chipText.implicitHeight + 4
                            radius: height / 2
                            color: Qt.rgba(Palette.secondaryText.r, Palette.secondaryText.g, Palette.secondaryText.b, 0.12)
                            Label {
                                id: chipText
                                anchors.centerIn: parent
                                text: modelData
                                textFormat: Text.PlainText
                                font.pixelSize: 10
                                color: Palette.text
                            }
                        }
                    }
                }
            }
        }

        Row {
            objectName: "projectMetrics"
            spacing: 18
            Repeater {
                model: [
                    { value: root.header.entryCountText, label: qsTr("Entries") },
                    { value: root.header.taskCountText, label: qsTr("Tasks") },
                    { value: root.header.meetingCountText, label: qsTr("Meetings") }
                ]
                delegate: Column {
                    required property var modelData
                    objectName: "projectMetric_" + modelData.label
                    spacing: 1
                    Label {
                        objectName: "metricValue"
                        anchors.right: parent.right
                        text: modelData.value
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        color: Palette.text
                    }
                    Label {
                        anchors.right: parent.right
                        text: modelData.label
                        font.pixelSize: 10
                        color: Palette.secondaryText
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        SegmentedControl {
            id: tabs
            objectName: "projectTabs"
            Layout.maximumWidth: 380
            Layout.preferredWidth: 380
            Layout.minimumWidth: 240
            Accessible.name: qsTr("View")
            currentIndex: ["entries", "tasks", "matrix"].indexOf(root.page.selectedTab)
            Repeater {
                model: root.header.segments
                // A count change makes the segments anew; the bar then picks its first: the open tab decides.
                delegate: SegmentButton {
                    id: segment
                    required property var modelData
                    readonly property bool open: modelData.tab === root.page.selectedTab
                    objectName: "projectTab_" + modelData.tab
                    text: modelData.title
                    checked: open
                    onClicked: root.page.selectedTab = modelData.tab
                }
            }
        }

        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }

        Button {
            objectName: "projectShareButton"
            text: qsTr("Share")
            icon.name: "system-users"
            onClicked: root.showShare = true
            contentItem: RowLayout {
                spacing: 6
                Symbol { name: "person.2"; size: 13; color: Palette.text }
                Label { text: qsTr("Share"); color: Palette.text }
            }
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: qsTr("Share this project with people you're connected to")
        }

        AbstractButton {
            objectName: "projectAskButton"
            implicitWidth: askRow.implicitWidth + 24
            implicitHeight: askRow.implicitHeight + 12
            onClicked: root.page.showAsk = true
            Accessible.name: qsTr("Ask")
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: height / 2; visible: parent.visualFocus }
            background: Rectangle {
                radius: height / 2
                color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.03)
                border.width: 1
                border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)
            }
            contentItem: Item {
                RowLayout {
                    id: askRow
                    anchors.centerIn: parent
                    spacing: 5
                    Symbol { name: "wand.and.stars"; size: 11; color: Palette.text }
                    Label { text: qsTr("Ask"); font.pixelSize: 11; font.weight: Font.DemiBold; color: Palette.text }
                }
            }
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: root.header.askToolTip
        }
    }

    ShareProjectSheet {
        id: shareSheet
        sheetState: ShareProjectSheetState { page: root.page }
        onDismissed: root.showShare = false
    }
    SheetPresenter { shown: root.showShare; sheet: shareSheet }
}
