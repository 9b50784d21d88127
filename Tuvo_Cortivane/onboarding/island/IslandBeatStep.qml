import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The wizard's page for one island beat: while the island is on screen, an arrow pointing up, the
// headline, where the island sits and the checklist of the four beats, below the coach card where the card
// hangs over the page; without the island the beat's try-out in the window instead (the island beat keeps
// its prompt).
Item {
    id: step
    objectName: "islandBeatStep"
    property IslandBeatStepState stepState: null
    // Where the coach card hangs on the screen (empty while it hangs nowhere): the wizard keeps its own texts
    // clear of it too.
    readonly property rect coachCardFrame: stepState ? stepState.coachCardFrame : Qt.rect(0, 0, 0, 0)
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
            id: prompt
            // Where the coach card hangs over the page (a small screen puts it over the window): the prompt
            // lays out in the room below it, or 0 while the card stands clear of the page.
            readonly property real clearTop: {
                const frame = step.stepState.coachCardFrame
                const window = step.Window.window
                if (!window || frame.width <= 0 || frame.height <= 0)
                    return 0
                // Mapped again as the window moves or the page is laid out anew.
                void (window.x + window.y + prompt.width + prompt.height)
                const topLeft = prompt.mapFromGlobal(frame.x, frame.y)
                if (topLeft.x >= prompt.width || topLeft.x + frame.width <= 0 || topLeft.y >= prompt.height
                        || topLeft.y + frame.height <= 0)
                    return 0
                return topLeft.y + frame.height + 10
            }
            // What the whole prompt takes (the arrow, the texts, the checklist in one column).
            readonly property int beats: step.stepState.checklist.length
            readonly property real fullHeight: 56 + 18 + headline.implicitHeight + 10 + fullPointer.contentHeight + 18 + 4
                                               + beats * Math.max(14, Math.ceil(rowMetrics.height)) + Math.max(0, beats - 1) * 8
            // Under a card that leaves too little room the arrow would point at the card itself: the card is
            // where to look, and the checklist takes two columns.
            readonly property bool underCard: clearTop > 0 && clearTop + fullHeight > height
            // The card reaches the prompt as it would stand centred: it lays out in the room below.
            readonly property real layoutTop: clearTop > (height - column.implicitHeight) / 2 ? clearTop : 0

            FontMetrics {
                id: rowMetrics
                font.pixelSize: 14
            }
            Text {
                id: fullPointer
                visible: false
                width: 420
                text: step.stepState.pointer
                wrapMode: Text.WordWrap
                font.pixelSize: 15
            }

            ColumnLayout {
                id: column
                objectName: "islandStepColumn"
                width: prompt.underCard ? Math.min(prompt.width, 600) : Math.min(prompt.width - 48, 520)
                x: (prompt.width - width) / 2
                y: prompt.layoutTop + Math.max(0, (prompt.height - prompt.layoutTop - implicitHeight) / 2)
                spacing: prompt.underCard ? 10 : 18

                Item {
                    Layout.alignment: Qt.AlignHCenter
                    visible: !prompt.underCard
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
                            running: !step.reduceMotion && step.Window.active && arrow.visible
                            loops: 3
                            NumberAnimation { from: -6; to: 6; duration: 1400; easing.type: Easing.InOutQuad }
                            NumberAnimation { from: 6; to: -6; duration: 1400; easing.type: Easing.InOutQuad }
                        }
                    }
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: prompt.underCard ? 6 : 10
                    Label {
                        id: headline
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
                        Layout.maximumWidth: prompt.underCard ? column.width : 420
                        horizontalAlignment: Text.AlignHCenter
                        text: step.stepState.pointer
                        wrapMode: Text.WordWrap
                        font.pixelSize: 15
                        color: Palette.secondaryText
                    }
                }

                GridLayout {
                    id: checklist
                    objectName: "islandStepChecklist"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 4
                    columns: prompt.underCard ? 2 : 1
                    rowSpacing: prompt.underCard ? 6 : 8
                    columnSpacing: 24
                    Repeater {
                        model: KeptRows { rows: step.stepState.checklist }
                        delegate: RowLayout {
                            required property var modelData
                            objectName: "islandStepRow-" + modelData.beat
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
                managesActivation: false
            }
        }
    }
    Component {
        id: meetingFallback
        MeetingsStep { firstRunState: step.stepState.firstRun }
    }
}
