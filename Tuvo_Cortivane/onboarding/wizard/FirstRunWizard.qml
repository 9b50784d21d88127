import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The first-run wizard fills the window: the 680×560 card with its header, the current step's view (or the
// skip notice) and the footer's two buttons, over a brand glow from the top edge.
Item {
    id: wizard
    objectName: "firstRunWizard"
    required property FirstRunWizardState wizardState
    signal finish()

    Component.onCompleted: if (wizardState) wizardState.appear()
    Component.onDestruction: if (wizardState) wizardState.disappear()

    Connections {
        target: wizard.wizardState
        // After the close has run to its end: the presenter removes this view.
        function onFinished() { Qt.callLater(wizard.finish) }
    }

    Rectangle { anchors.fill: parent; color: Palette.window }
    Canvas {
        id: glow
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const gradient = ctx.createRadialGradient(width / 2, 0, 0, width / 2, 0, 520)
            gradient.addColorStop(0, Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0.16))
            gradient.addColorStop(1, Qt.rgba(Palette.brand.r, Palette.brand.g, Palette.brand.b, 0))
            ctx.fillStyle = gradient
            ctx.fillRect(0, 0, width, height)
        }
    }

    readonly property bool showsRail: wizardState !== null && !wizardState.showingSkipNotice
    // The island's coach card hangs over the header's chapters (a small screen, or the window's usual place
    // under the island): they move to the footer, which the card never reaches.
    readonly property bool railUnderCard: {
        const frame = content.item ? content.item.coachCardFrame : undefined
        const window = wizard.Window.window
        if (!frame || !window || frame.width <= 0 || frame.height <= 0)
            return false
        // Mapped again as the window moves or the card is laid out anew.
        void (window.x + window.y + wizard.width + wizard.height + headerRail.x + headerRail.width)
        const at = headerRail.mapToGlobal(0, 0)
        return at.x < frame.x + frame.width && frame.x < at.x + headerRail.width
               && at.y < frame.y + frame.height && frame.y < at.y + headerRail.height
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: wizard.wizardState !== null && !wizard.wizardState.primaryIsLink
        onActivated: wizard.wizardState.primaryAction()
    }

    Rectangle {
        id: card
        objectName: "firstRunWizardCard"
        anchors.centerIn: parent
        // A window smaller than the card keeps a margin around it.
        width: Math.min(680, wizard.width - 24)
        height: Math.min(560, wizard.height - 24)
        radius: 14
        color: Palette.window
        border.width: 1
        border.color: Qt.rgba(Palette.text.r, Palette.text.g, Palette.text.b, 0.08)
        clip: true

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 1
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                spacing: 10
                Symbol { name: "dodor.head.profile"; color: Palette.accent }
                Label {
                    text: "Set up Tuvo"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Palette.text
                }
                Item { Layout.fillWidth: true }
                FirstRunRail {
                    id: headerRail
                    visible: wizard.showsRail
                    // Kept in the layout while the card covers it, so the place stays where it is measured.
                    opacity: wizard.railUnderCard ? 0 : 1
                    firstRunState: wizard.wizardState ? wizard.wizardState.state : null
                    index: wizard.wizardState ? wizard.wizardState.index : 0
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Loader {
                    id: content
                    objectName: "firstRunWizardContent"
                    anchors.fill: parent
                    anchors.topMargin: 22
                    anchors.leftMargin: 26
                    anchors.rightMargin: 26
                    anchors.bottomMargin: 18
                    sourceComponent: !wizard.wizardState ? null
                        : wizard.wizardState.showingSkipNotice ? skipNotice
                        : wizard.stepViews[wizard.wizardState.stepView] || null
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Palette.separator }

            RowLayout {
                id: footer
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                // Each end holds a bordered button and a link; the one of the step shows and carries the name.
                readonly property bool secondaryIsLink: wizard.wizardState !== null && wizard.wizardState.secondaryIsLink
                // No Back where there is nothing to go back to.
                readonly property bool secondaryShown: wizard.wizardState !== null && wizard.wizardState.secondaryShown
                readonly property bool primaryIsLink: wizard.wizardState === null || wizard.wizardState.primaryIsLink
                readonly property string secondaryTitle: wizard.wizardState ? wizard.wizardState.secondaryTitle : ""
                readonly property string primaryTitle: wizard.wizardState ? wizard.wizardState.primaryTitle : "Continue"
                Button {
                    objectName: footer.secondaryIsLink ? "" : "firstRunWizardSecondary"
                    visible: footer.secondaryShown && !footer.secondaryIsLink
                    text: footer.secondaryTitle
                    onClicked: wizard.wizardState.secondaryAction()
                }
                LinkButton {
                    objectName: footer.secondaryIsLink ? "firstRunWizardSecondary" : ""
                    visible: footer.secondaryShown && footer.secondaryIsLink
                    text: footer.secondaryTitle
                    palette.buttonText: Palette.accent
                    onClicked: wizard.wizardState.secondaryAction()
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: footerRail.implicitHeight
                    FirstRunRail {
                        id: footerRail
                        anchors.centerIn: parent
                        visible: wizard.showsRail && wizard.railUnderCard
                        firstRunState: headerRail.firstRunState
                        index: headerRail.index
                    }
                }
                LinkButton {
                    objectName: footer.primaryIsLink ? "firstRunWizardFinish" : ""
                    visible: footer.primaryIsLink
                    text: footer.primaryTitle
                    palette.buttonText: Palette.secondaryText
                    onClicked: wizard.wizardState ? wizard.wizardState.primaryAction() : wizard.finish()
                }
                Button {
                    objectName: footer.primaryIsLink ? "" : "firstRunWizardFinish"
                    visible: !footer.primaryIsLink
                    text: footer.primaryTitle
                    onClicked: wizard.wizardState ? wizard.wizardState.primaryAction() : wizard.finish()
                    // Drawn here: the style lightens a highlighted button's fill under its white words to 2:1.
                    contentItem: Label {
                        text: parent.text
                        font: parent.font
                        color: Palette.onFill
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitWidth: 80
                        implicitHeight: 28
                        radius: 6
                        color: Palette.prominentFill
                        opacity: parent.enabled ? (parent.down ? 0.85 : 1) : 0.45
                        border.width: parent.visualFocus ? 2 : 0
                        border.color: Palette.text
                    }
                }
            }
        }
    }

    // Step → view; every view is given the flow state.
    readonly property var stepViews: ({
        "islandBeat": islandBeatStep,
        "accessibility": accessibilityStep,
        "microphone": microphoneStep,
        "language": languageStep,
        "question": questionStep,
        "preferences": preferencesStep,
        "ready": readyStep
    })
    Component {
        id: islandBeatStep
        IslandBeatStep {
            id: beatPage
            // A page state per beat: the binding reads the beat, so moving to the next beat makes a new one.
            stepState: wizard.wizardState.makeIslandBeatStep(beatPage, wizard.wizardState.stepBeat)
        }
    }
    Component {
        id: accessibilityStep
        AccessibilityStep { firstRunState: wizard.wizardState.state }
    }
    Component {
        id: microphoneStep
        MicrophoneStep { firstRunState: wizard.wizardState.state }
    }
    Component {
        id: languageStep
        LanguageStep { firstRunState: wizard.wizardState.state }
    }
    Component {
        id: questionStep
        QuestionStep { firstRunState: wizard.wizardState.state; questionIndex: wizard.wizardState.questionIndex }
    }
    Component {
        id: preferencesStep
        PreferencesStep { firstRunState: wizard.wizardState.state }
    }
    Component {
        id: readyStep
        ReadyStep { firstRunState: wizard.wizardState.state }
    }

    Component {
        id: skipNotice
        ColumnLayout {
            objectName: "firstRunSkipNotice"
            spacing: 14
            Label {
                objectName: "firstRunSkipNoticeTitle"
                Layout.fillWidth: true
                text: wizard.wizardState.skipNoticeTitle
                font.pixelSize: 24
                font.weight: Font.Medium
                wrapMode: Text.Wrap
                color: Palette.text
            }
            Label {
                objectName: "firstRunSkipNoticeMessage"
                Layout.fillWidth: true
                text: wizard.wizardState.skipNoticeMessage
                wrapMode: Text.Wrap
                color: Palette.secondaryText
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 10
                Repeater {
                    model: KeptRows { rows: wizard.wizardState.missingRows }
                    RowLayout {
                        required property var modelData
                        objectName: "firstRunSkipNoticeRow_" + modelData.name
                        Layout.fillWidth: true
                        spacing: 10
                        Item {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 18
                            implicitHeight: mark.implicitHeight
                            Symbol { id: mark; anchors.horizontalCenter: parent.horizontalCenter; name: "exclamationmark.circle"; color: Palette.warning }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                text: modelData.title
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                color: Palette.text
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.detail
                                wrapMode: Text.Wrap
                                font.pixelSize: 11
                                color: Palette.secondaryText
                            }
                        }
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                text: "You can do this any time in Settings → Dictation, and Tuvo will remind you on the Dashboard until it's done."
                wrapMode: Text.Wrap
                font.pixelSize: 11
                color: Palette.tertiaryText
            }
            Item { Layout.fillHeight: true }
        }
    }
}
