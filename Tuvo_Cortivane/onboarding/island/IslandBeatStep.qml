import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The wizard's page for one island beat: while the island is on screen, an arrow pointing up, the
// headline, where the island sits and the checklist of the four beats; without the island the beat's
// try-out in the window instead (the island beat keeps its prompt).
Item {
    id: step
    objectName: "islandBeatStep"
    property IslandBeatStepState stepState: null
    readonly property bool reduceMotion: ReduceMotion.reduceMotion

    Loader {
        anchors.fill: parent
        sourceComponent: !step.stepState ? null
            : step.stepState.showsPrompt ? islandPrompt
            : step.stepState.fallback === "dictate" ? dictationFallback
            : step.stepState.fallback === "quickNote" ? quickNoteFallback
            : meetingFallback
    }

    Component {
        id: islandPrompt
        Item {
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 520)
                spacing: 18

                Item {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 56
                    implicitHeight: 56
                    Symbol {
                        id: arrow
                        objectName: "islandStepArrow"
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "arrow.up"
                        size: 56
                        color: Palette.accent
                        // Bobs 6 px up and down every 1.4 s, three times each time the window becomes
                        // active, then rests 6 px up (still under reduce motion): a window left open draws
                        // nothing.
                        y: -6
                        SequentialAnimation on y {
                            objectName: "islandStepArrowBob"
                            running: !step.reduceMotion && step.Window.active
                            loops: 3
                            NumberAnimation { from: -6; to: 6; duration: 1400; easing.type: Easing.InOutQuad }
                            NumberAnimation { from: 6; to: -6; duration: 1400; easing.type: Easing.InOutQuad }
                        }
                    }
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 10
                    Label {
                        objectName: "islandStepHeadline"
                        Layout.alignment: Qt.AlignHCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: step.stepState.headline
                        font.pixelSize: 30
                        font.weight: Font.DemiBold
                        color: Palette.text
                    }
                    Label {
                        objectName: "islandStepPointer"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: 420
                        horizontalAlignment: Text.AlignHCenter
                        text: step.stepState.pointer
                        wrapMode: Text.WordWrap
                        font.pixelSize: 15
                        color: Palette.secondaryText
                    }
                }

                ColumnLayout {
                    objectName: "islandStepChecklist"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 4
                    spacing: 8
                    Repeater {
                        model: KeptRows { rows: step.stepState.checklist }
                        delegate: RowLayout {
                            required property var modelData
                            spacing: 10
                            Symbol {
                                name: modelData.done ? "checkmark.circle.fill" : modelData.current ? "circle.inset.filled" : "circle"
                                size: 14
                                color: modelData.done || modelData.current ? Palette.accent : Palette.tertiaryText
                            }
                            Label {
                                text: modelData.text
                                font.pixelSize: 14
                                font.weight: modelData.current ? Font.DemiBold : Font.Normal
                                font.strikeout: modelData.done
                                color: modelData.done ? Palette.secondaryText : Palette.text
                            }
                        }
                    }
                }
            }
        }
    }

    // Without the island the beat's try-out runs in the window.
    Component {
        id: dictationFallback
        Item {
            DictationTrialStep {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 560)
                trial: step.stepState.dictationTrial
                accessibilityTrusted: step.stepState.firstRun.accessibilityTrusted
                managesActivation: false
            }
        }
    }
    Component {
        id: quickNoteFallback
        Item {
            QuickNoteStep {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 560)
                trial: step.stepState.quickNoteTrial
            }
        }
    }
    Component {
        id: meetingFallback
        MeetingsStep { firstRunState: step.stepState.firstRun }
    }
}
