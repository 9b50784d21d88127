import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The dark card hanging under the island during the first run: where the island sits, the key to press
// with the caps held now, the caption, the beat's live panel, a hint, and the progress, fallback, "Skip"
// and "Next" row. Everything is drawn from `cardState`.
Item {
    id: card
    objectName: "islandOnboardingCard"
    property IslandOnboardingCardState cardState: null

    readonly property color brand: IslandPalette.brand
    readonly property color secondary: IslandPalette.secondary
    readonly property color tertiary: IslandPalette.tertiary

    implicitWidth: 392
    implicitHeight: column.implicitHeight + 32

    Rectangle {
        anchors.fill: parent
        radius: 14
        // Opaque: on a compositing desktop the window under the card would show through its words.
        color: IslandPalette.card
        border.width: 1
        border.color: IslandPalette.primaryAt(0.12)
        antialiasing: true
    }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12

        Label {
            objectName: "cardPlacement"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: card.cardState ? card.cardState.placementLabel : ""
            font.pixelSize: 11
            font.weight: Font.Medium
            color: card.tertiary
        }

        Item {
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.bottomMargin: 2
            implicitHeight: glyph.implicitHeight
            Loader {
                id: glyph
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: !card.cardState ? null
                    : card.cardState.glyphKind === "symbol" ? symbolGlyph : capsGlyph
            }
        }

        Label {
            objectName: "cardCaption"
            Layout.fillWidth: true
            text: card.cardState ? card.cardState.caption : ""
            wrapMode: Text.WordWrap
            font.pixelSize: 15
            color: IslandPalette.primary
        }

        IslandCardBeatPanel {
            Layout.fillWidth: true
            Layout.minimumHeight: 64
            cardState: card.cardState
        }

        Label {
            objectName: "cardHint"
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.cardState ? card.cardState.hint : ""
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            color: card.cardState && card.cardState.hintIsWarning ? IslandPalette.orange : card.secondary
        }

        // Only this app's own windows pass their keys to the coach: clicking here lets the card take them.
        TextField {
            id: keyField
            objectName: "cardKeyField"
            Layout.fillWidth: true
            visible: card.cardState ? card.cardState.showsKeyField : false
            placeholderText: activeFocus ? "Press the keys now" : "Click here, then press the keys"
            placeholderTextColor: card.tertiary
            color: IslandPalette.primary
            font.pixelSize: 12
            // Nothing typed here is kept: the field only takes the keys.
            onTextChanged: if (text.length > 0) text = ""
            background: Rectangle {
                radius: 7
                color: IslandPalette.primaryAt(0.06)
                border.width: 1
                border.color: keyField.activeFocus ? card.brand : IslandPalette.primaryAt(0.14)
            }
            // Held from the click until Escape or until the user's keys go elsewhere (the window was active
            // and no longer is).
            property bool holding: false
            property bool windowWasActive: false
            function release() {
                holding = false
                windowWasActive = false
                focus = false
                if (card.cardState)
                    card.cardState.takeKeys(false)
            }
            Keys.onEscapePressed: release()
            onPressed: {
                holding = true
                if (card.cardState)
                    card.cardState.takeKeys(true)
            }
            Connections {
                target: card.Window.window
                function onActiveChanged() {
                    if (!keyField.holding)
                        return
                    if (card.Window.window.active)
                        keyField.windowWasActive = true
                    else if (keyField.windowWasActive)
                        keyField.release()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Row {
                objectName: "cardProgress"
                spacing: 6
                Repeater {
                    model: card.cardState ? card.cardState.progress : []
                    delegate: Item {
                        required property var modelData
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        width: modelData.done ? 12 : 7
                        height: modelData.done ? 12 : 7
                        Symbol {
                            anchors.centerIn: parent
                            visible: modelData.done
                            name: "checkmark.circle.fill"
                            size: 12
                            color: card.brand
                        }
                        Rectangle {
                            objectName: "cardProgressDot"
                            anchors.centerIn: parent
                            visible: !modelData.done
                            width: 7
                            height: 7
                            radius: 3.5
                            // A beat to come stands out from the card at 3:1, still far fainter than the current one.
                            color: modelData.current ? card.brand : IslandPalette.primaryAt(0.45)
                        }
                    }
                }
            }

            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }

            Loader {
                objectName: "cardFallback"
                active: card.cardState && card.cardState.fallback.length > 0
                sourceComponent: card.cardState && card.cardState.fallback === "holdToTalk" ? holdToTalk : fallbackButton
            }

            LinkButton {
                objectName: "cardSkip"
                text: "Skip"
                font.pixelSize: 12
                palette.buttonText: card.secondary
                palette.highlight: card.brand
                onClicked: card.cardState.skip()
            }

            IslandCardButton {
                objectName: "cardPrimary"
                visible: card.cardState ? card.cardState.primaryTitle.length > 0 : false
                text: card.cardState ? card.cardState.primaryTitle : ""
                onClicked: card.cardState.finish()
            }
        }
    }

    Component {
        id: symbolGlyph
        Item {
            implicitWidth: 48
            implicitHeight: 48
            Symbol { anchors.centerIn: parent; name: "cursorarrow.motionlines"; size: 30; color: card.brand }
        }
    }

    Component {
        id: capsGlyph
        KeyCaps {
            objectName: "cardCaps"
            parts: card.cardState ? card.cardState.glyphParts : []
            pressed: card.cardState ? card.cardState.glyphPressed : []
            size: "hero"
            ink: IslandPalette.primary
            faceColor: IslandPalette.raised
        }
    }

    Component {
        id: holdToTalk
        HoldToTalkPill {
            objectName: "cardHoldToTalk"
            onIsland: true
            isListening: card.cardState ? card.cardState.fallbackListening : false
            onPressBegan: card.cardState.fallbackPressBegan()
            onPressEnded: card.cardState.fallbackPressEnded()
        }
    }

    Component {
        id: fallbackButton
        Button {
            id: fallbackControl
            objectName: "cardFallbackButton"
            text: card.cardState ? card.cardState.fallbackTitle : ""
            font.pixelSize: 12
            topPadding: 4
            bottomPadding: 4
            leftPadding: 12
            rightPadding: 12
            contentItem: Label { text: fallbackControl.text; font: fallbackControl.font; color: IslandPalette.primary }
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; border.color: IslandPalette.brandText; radius: 8; visible: parent.visualFocus }
            background: Rectangle {
                radius: 6
                color: IslandPalette.primaryAt(fallbackControl.down ? 0.22 : 0.12)
                border.width: 1
                border.color: IslandPalette.primaryAt(0.2)
            }
            onClicked: card.cardState.fallbackClicked()
        }
    }
}
