import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The block of a note whose capture or processing failed: icon, headline, the reason in plain words and,
// for the owner, the one remedy that fits. Shows nothing for a note that did not fail.
Item {
    id: root
    property var page: null
    readonly property MacNoteFailureBlockState blockState: block

    MacNoteFailureBlockState {
        id: block
        page: root.page
    }

    visible: block.hasFailure
    implicitWidth: 480
    implicitHeight: visible ? content.implicitHeight : 0

    RowLayout {
        id: content
        width: root.width
        spacing: 10

        Symbol {
            objectName: "failureSymbol"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 18
            Layout.topMargin: 3
            name: block.symbolName
            size: 17
            color: Palette.warning
            Accessible.ignored: true
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Label {
                objectName: "failureHeadline"
                text: block.headline
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Palette.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            TextEdit {
                objectName: "failureReason"
                text: block.reason
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: Palette.secondaryText
                font.pixelSize: 14
                Layout.fillWidth: true
            }
            RowLayout {
                objectName: "failureActions"
                visible: block.action !== ""
                Layout.topMargin: 8
                spacing: 8

                Button {
                    objectName: "failureRetry"
                    visible: block.action === "retry"
                    enabled: !block.isRetrying
                    leftPadding: 12
                    rightPadding: 12
                    ListKeyRing { anchors.fill: parent; anchors.margins: -2; radius: 8; visible: parent.visualFocus }
                    background: Rectangle {
                        implicitHeight: 28
                        radius: 6
                        color: Palette.prominentFill
                        opacity: parent.enabled ? 1 : 0.55
                    }
                    ToolTip.visible: hovered
                    ToolTip.delay: AppToolTip.delay
                    ToolTip.text: block.retryTip
                    Accessible.name: block.isRetrying ? qsTr("Retrying…") : qsTr("Retry")
                    onClicked: block.retry()
                    contentItem: RowLayout {
                        spacing: 6
                        SmallSpinner {
                            visible: block.isRetrying
                            width: 14
                            height: 14
                            color: Palette.onFill
                        }
                        Label {
                            objectName: "failureRetryLabel"
                            text: block.isRetrying ? qsTr("Retrying…") : qsTr("Retry")
                            color: Palette.onFill
                        }
                    }
                }
                Button {
                    objectName: "failureDelete"
                    visible: block.action === "delete"
                    text: qsTr("Delete Note…")
                    palette.buttonText: Palette.destructive
                    onClicked: block.requestDelete()
                }
            }
        }
    }
}
