import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Onboarding
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The help page's practice sheet: the dictation or quick-note try-out over the page's own try-outs, with
// "Done" (Return) closing it. Up while the page state names a practice.
Item {
    id: root
    required property HelpSettingsPageState pageState
    anchors.fill: parent

    Dialog {
        id: sheet
        objectName: "practiceSheet"
        modal: true
        anchors.centerIn: Overlay.overlay
        padding: 0
        closePolicy: Popup.CloseOnEscape
        onClosed: root.pageState.endPractice()
        background: Rectangle { color: Palette.window; radius: 10; border.color: Palette.separator }

        contentItem: Item {
            objectName: "practiceSheetContent"
            implicitWidth: 620
            implicitHeight: 440
            focus: true
            Keys.onReturnPressed: root.pageState.endPractice()
            Keys.onEnterPressed: root.pageState.endPractice()

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                // The step scrolls where its texts run longer than the sheet's fixed height.
                Flickable {
                    id: stepScroll
                    objectName: "practiceScroll"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    contentWidth: width
                    contentHeight: stepLoader.implicitHeight + 48
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    Loader {
                        id: stepLoader
                        objectName: "practiceStepLoader"
                        x: 24
                        y: 24
                        width: stepScroll.width - 48
                        active: sheet.visible
                        sourceComponent: root.pageState.practice === "dictation" ? dictationStep
                                       : root.pageState.practice === "quickNote" ? quickNoteStep : null
                    }
                }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Palette.separator }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 14
                    Item { Layout.fillWidth: true }
                    ProminentButton {
                        objectName: "practiceDone"
                        text: "Done"
                        highlighted: true
                        onClicked: root.pageState.endPractice()
                    }
                }
            }
        }
    }
    SheetPresenter { shown: root.pageState.practice !== ""; sheet: sheet }

    Component {
        id: dictationStep
        DictationTrialStep {
            trial: root.pageState.dictationTrial
            accessibilityTrusted: root.pageState.accessibilityTrusted
            managesActivation: true
        }
    }
    Component {
        id: quickNoteStep
        QuickNoteStep {
            trial: root.pageState.quickNoteTrial
            offersOpen: true
            onOpenEntry: (entryId) => root.pageState.openPracticedNote(entryId)
        }
    }
}
