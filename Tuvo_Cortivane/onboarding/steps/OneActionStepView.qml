import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls

// A one-action screen drawn from a step's state: its hero (a tile or key caps), texts, button or spinner.
OneActionScreen {
    id: view
    // A OneActionStepState.
    property QtObject stepState
    // The control in place of the button, when the step has one of its own (the language picker).
    property Component customControl: null

    headline: stepState ? stepState.headline : ""
    sentence: stepState ? stepState.sentence : ""
    caption: stepState ? stepState.caption : ""
    hero: !stepState ? null : (stepState.heroCaps.length > 0 ? capsHero : glyphHero)
    control: customControl !== null ? customControl
             : !stepState ? null
             : stepState.buttonTitle.length > 0 ? button
             : stepState.showsSpinner ? spinner : null

    Component {
        id: glyphHero
        HeroGlyph {
            systemName: view.stepState.heroSymbol
            tint: view.stepState.heroGreen ? Palette.success : Palette.brand
        }
    }
    Component {
        id: capsHero
        KeyCaps { objectName: "oneActionHeroCaps"; parts: view.stepState.heroCaps; size: "hero" }
    }
    Component {
        id: button
        HeroButton {
            objectName: "heroButton"
            title: view.stepState.buttonTitle
            onActivated: view.stepState.press()
        }
    }
    Component {
        id: spinner
        SmallSpinner { objectName: "oneActionSpinner"; implicitWidth: 22; implicitHeight: 22; color: Palette.secondaryText }
    }
}
