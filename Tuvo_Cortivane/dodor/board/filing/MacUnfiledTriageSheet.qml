import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The filing of unfiled notes from the backend's suggestions, one by one or all at once.
Item {
    id: sheet
    objectName: "macUnfiledTriageSheet"
    required property MacUnfiledTriageSheetState sheetState
    signal done()
    implicitWidth: 560
    implicitHeight: 560

    Component.onCompleted: sheetState.appear()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    text: "Organize unfiled records"
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: Palette.text
                }
                Text {
                    objectName: "triageSubtitle"
                    visible: text.length > 0
                    text: sheet.sheetState.subtitle
                    font.pixelSize: 12
                    color: Palette.secondaryText
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "triageDone"
                text: "Done"
                enabled: !sheet.sheetState.isBusy
                onClicked: sheet.done()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }
        Text {
            objectName: "triageFilingError"
            visible: text.length > 0
            Layout.fillWidth: true
            text: sheet.sheetState.filingError
            font.pixelSize: 13
            color: Palette.destructive
            wrapMode: Text.Wrap
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "triageLoading"
                anchors.centerIn: parent
                visible: sheet.sheetState.contentState === "loading"
                spacing: 10
                SmallSpinner { Layout.alignment: Qt.AlignHCenter; running: parent.visible; implicitWidth: 24; implicitHeight: 24 }
                Text { text: "Scoring the pile against your projects…"; font.pixelSize: 13; color: Palette.secondaryText }
            }

            ColumnLayout {
                objectName: "triageLoadError"
                anchors.centerIn: parent
                width: parent.width
                visible: sheet.sheetState.contentState === "error"
                spacing: 10
                Symbol { Layout.alignment: Qt.AlignHCenter; name: "exclamationmark.triangle"; size: 26; color: Palette.warning }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: sheet.sheetState.loadError
                    font.pixelSize: 13
                    color: Palette.secondaryText
                }
                ProminentButton {
                    objectName: "triageRetry"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Try again"
                    highlighted: true
                    onClicked: sheet.sheetState.retry()
                }
            }

            ScrollView {
                objectName: "triageList"
                anchors.fill: parent
                visible: sheet.sheetState.contentState === "list"
                contentWidth: availableWidth
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                ColumnLayout {
                    width: parent.width - 12
                    spacing: 10
                    Item { implicitHeight: 2 }
                    Repeater {
                        model: KeptRows { rows: sheet.sheetState.cards }
                        delegate: MacSuggestionCard {
                            required property var modelData
                            objectName: "suggestionCard_" + modelData.entryId
                            Layout.fillWidth: true
                            entryTitle: modelData.entryTitle
                            projectName: modelData.projectName
                            reason: modelData.reason
                            confidence: modelData.confidence
                            isFiling: modelData.isFiling
                            enabled: !sheet.sheetState.isBusy
                            onFile: sheet.sheetState.file(modelData.entryId)
                            onSkip: sheet.sheetState.skip(modelData.entryId)
                        }
                    }
                    Text {
                        objectName: "triageUnmatched"
                        visible: text.length > 0
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        Layout.leftMargin: 20
                        Layout.rightMargin: 20
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: sheet.sheetState.unmatchedNote
                        font.pixelSize: 12
                        color: Palette.tertiaryText
                    }
                    Item { implicitHeight: 2 }
                }
            }

            ColumnLayout {
                objectName: "triageFinished"
                anchors.centerIn: parent
                width: parent.width
                visible: sheet.sheetState.contentState === "finished"
                spacing: 10
                Symbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: sheet.sheetState.finishedSymbol
                    size: 34
                    color: sheet.sheetState.finishedInBrand ? Palette.accent : Palette.secondaryText
                }
                Text {
                    objectName: "triageFinishedTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: sheet.sheetState.finishedTitle
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Palette.text
                }
                Text {
                    objectName: "triageFinishedMessage"
                    Layout.fillWidth: true
                    Layout.leftMargin: 28
                    Layout.rightMargin: 28
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: sheet.sheetState.finishedMessage
                    font.pixelSize: 13
                    color: Palette.secondaryText
                }
            }
        }

        ColumnLayout {
            visible: sheet.sheetState.showsFooter
            Layout.fillWidth: true
            spacing: 8
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: "Matching categories are assigned automatically."
                    font.pixelSize: 12
                    color: Palette.secondaryText
                }
                Item { Layout.fillWidth: true }
                ProminentButton {
                    objectName: "fileAllSuggestions"
                    Accessible.name: sheet.sheetState.fileAllLabel
                    enabled: !sheet.sheetState.isBusy
                    highlighted: true
                    palette.button: Palette.brand
                    contentItem: Row {
                        spacing: 6
                        SmallSpinner { visible: sheet.sheetState.isFilingAll; running: visible; width: 14; height: 14 }
                        Text {
                            objectName: "fileAllLabel"
                            text: sheet.sheetState.fileAllLabel
                            color: Palette.onFill
                            font.pixelSize: 13
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    onClicked: sheet.sheetState.fileAll()
                }
            }
        }
    }

    // Return is Done, except while a filing runs.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible && !sheet.sheetState.isBusy
        onActivated: sheet.done()
    }
}
