import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// A top-level window of the app. Its ground and its controls take their colours from the app's palette,
// light or dark as the appearance says, from the moment it is made: a window made after the appearance
// was applied (the settings window at the first Ctrl+,) is told of no change and would start light.
ApplicationWindow {
    color: Palette.window

    palette.window: Palette.window
    palette.windowText: Palette.text
    palette.base: Palette.raisedSurface
    palette.alternateBase: Palette.surface
    palette.text: Palette.text
    palette.button: Palette.surface
    palette.buttonText: Palette.text
    palette.highlight: Palette.brand
    palette.highlightedText: "white"
    palette.placeholderText: Palette.tertiaryText
    palette.mid: Palette.separator
    palette.midlight: Palette.surface
    palette.light: Palette.raisedSurface
    palette.dark: Palette.secondaryText
    palette.toolTipBase: Palette.raisedSurface
    palette.toolTipText: Palette.text
    palette.link: Palette.accent
    // Disabled controls and menu items read as disabled in both appearances.
    palette.disabled.text: Palette.tertiaryText
    palette.disabled.windowText: Palette.tertiaryText
    palette.disabled.buttonText: Palette.tertiaryText
    palette.disabled.highlightedText: Palette.tertiaryText
}
