import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import TuvoCortivane.Links
import TuvoCortivane.SharePicker
import TuvoCortivane.Media
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The sheet of one saved item: its pictures with a carousel, where it came from, its note's summary,
// and the ways on to the original and to the note.
FocusScope {
    id: root
    objectName: "mediaDetailView"
    required property MacMediaDetailViewState sheet
    signal done()

    implicitWidth: 800
    implicitHeight: 760
    focus: true

    Keys.onEscapePressed: root.done()
    Keys.onLeftPressed: (event) => { if (root.sheet.imageCount >= 2) root.sheet.step(-1); else event.accepted = false }
    Keys.onRightPressed: (event) => { if (root.sheet.imageCount >= 2) root.sheet.step(1); else event.accepted = false }

    NoteSharePicker { id: sharePicker; text: root.sheet.link }
    Menu {
        id: shareChoices
        objectName: "mediaDetailShareMenu"
        MenuItem { text: qsTr("Copy"); onTriggered: sharePicker.copy() }
        MenuItem { text: qsTr("Email…"); onTriggered: sharePicker.email() }
    }

    Rectangle {
        anchors.fill: parent
        color: Palette.window
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 10
            Label {
                text: qsTr("Saved media")
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Palette.text
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "mediaDetailShare"
                visible: root.sheet.link !== ""
                icon.width: 16
                contentItem: Symbol { name: "square.and.arrow.up"; size: 16; color: Palette.text }
                Accessible.name: qsTr("Share")
                ToolTip.visible: hovered && !shareChoices.visible
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: qsTr("Share")
                onClicked: shareChoices.popup()
            }
            Button {
                objectName: "mediaDetailDone"
                text: qsTr("Done")
                onClicked: root.done()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Palette.separator }

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn

            ColumnLayout {
                width: scroller.availableWidth
                spacing: 18

                Item { Layout.preferredHeight: 6 }
                MacMediaImage {
                    objectName: "mediaDetailImage"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.preferredHeight: 390
                    radius: 12
                    kind: root.sheet.kind
                    platformName: root.sheet.platformName
                    fit: true
                    maxPixelSize: 1800
                    resource: root.sheet.currentResource
                    retryID: root.sheet.retryID
                    fetchedAt: root.sheet.fetchedAt
                    onFailure: root.sheet.imageFailed = true
                }
                RowLayout {
                    objectName: "mediaDetailCarousel"
                    visible: root.sheet.imageCount >= 2
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 12
                    ToolButton {
                        objectName: "mediaDetailPrevious"
                        contentItem: Symbol { name: "chevron.left"; size: 16; color: Palette.text }
                        Accessible.name: qsTr("Previous image")
                        onClicked: root.sheet.step(-1)
                    }
                    Label {
                        objectName: "mediaDetailCounter"
                        text: root.sheet.counterText
                        font.pixelSize: 11
                        color: Palette.text
                    }
                    ToolButton {
                        objectName: "mediaDetailNext"
                        contentItem: Symbol { name: "chevron.right"; size: 16; color: Palette.text }
                        Accessible.name: qsTr("Next image")
                        onClicked: root.sheet.step(1)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 8
                    Label {
                        objectName: "mediaDetailPlatform"
                        text: root.sheet.platformName
                        font.pixelSize: 12
                        color: Palette.secondaryText
                    }
                    TextEdit {
                        objectName: "mediaDetailTitle"
                        Layout.fillWidth: true
                        text: root.sheet.title
                        readOnly: true
                        selectByMouse: true
                        wrapMode: Text.Wrap
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                        color: Palette.text
                        selectionColor: Palette.selection
                    }
                    Label {
                        objectName: "mediaDetailAuthor"
                        visible: root.sheet.author !== ""
                        text: root.sheet.author
                        color: Palette.secondaryText
                    }
                }
                RowLayout {
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 10
                    ProminentButton {
                        objectName: "mediaDetailOpenLink"
                        visible: root.sheet.link !== ""
                        text: root.sheet.openLinkTitle
                        highlighted: true
                        onClicked: SafeLinkOpener.openText(root.sheet.link)
                    }
                    Button {
                        objectName: "mediaDetailOpenNote"
                        text: qsTr("Open note && organize")
                        onClicked: root.sheet.openEntry()
                    }
                }
                RowLayout {
                    objectName: "mediaDetailFailureRow"
                    visible: root.sheet.showsFailureRow
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 10
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Preview unavailable. You can still open the original note or post.")
                        wrapMode: Text.Wrap
                        font.pixelSize: 11
                        color: Palette.secondaryText
                    }
                    Button {
                        objectName: "mediaDetailRetry"
                        text: qsTr("Retry preview")
                        onClicked: root.sheet.retryPreview()
                    }
                }
                ColumnLayout {
                    objectName: "mediaDetailSummary"
                    visible: root.sheet.summary !== ""
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 8
                    Rectangle { Layout.fillWidth: true; height: 1; color: Palette.separator }
                    Label {
                        text: qsTr("In your dodor")
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Palette.text
                    }
                    TextEdit {
                        objectName: "mediaDetailSummaryText"
                        Layout.fillWidth: true
                        text: root.sheet.summary
                        readOnly: true
                        selectByMouse: true
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Palette.text
                        selectionColor: Palette.selection
                    }
                }
                Item { Layout.preferredHeight: 6 }
            }
        }
    }
}
