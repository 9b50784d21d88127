import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// A top-level window of the app. Its ground and its controls take their colours from the app's palette,
// light or dark as the appearance says, from the moment it is made: a window made after the appearance
// was applied (the settings window at the first Ctrl+,) is told of no change and would start light. Its menus
// and popups follow each switch too, which those of a plain Window do not. A floating window sets its own
// `color` (transparent where it draws its own shape).
ApplicationWindow {
    color: Palette.window
    // Popups made in a list's rows are not the window's own objects: Qt would leave them in the old palette.
    Component.onCompleted: PopupPalettes.follow(this)

    palette.window: Palette.window
    palette.base: Palette.raisedSurface
    palette.alternateBase: Palette.surface
    palette.button: Palette.surface
    palette.highlight: Palette.highlight
    // The texts per group: a role set for every group at once (palette.text) would overwrite the disabled
    // colours below each time the appearance changes.
    palette.active.windowText: Palette.text
    palette.inactive.windowText: Palette.text
    palette.active.text: Palette.text
    palette.inactive.text: Palette.text
    palette.active.buttonText: Palette.text
    palette.inactive.buttonText: Palette.text
    palette.active.highlightedText: Palette.onHighlight
    palette.inactive.highlightedText: Palette.onHighlight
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
