import TuvoCortivane.Dodor
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Notes
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The full note page of one board note under a close button.
Item {
    id: sheet
    objectName: "boardEntrySheet"
    required property BoardEntrySheetState sheetState

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "boardEntrySheetClose"
                flat: true
                Accessible.name: "Close"
                contentItem: Symbol { name: "xmark.circle.fill"; size: 22; color: Palette.secondaryText }
                onClicked: sheet.sheetState.close()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: sheet.sheetState.ready
            sourceComponent: ChatDetailView {
                viewState: ChatDetailViewState {
                    Component.onCompleted: sheet.sheetState.preparePage(this)
                }
            }
        }
    }
}
