import TuvoCortivane.Appearance
import QtQuick

// The content of a window made in C++ (the companion's and the call's panels): its controls take the app's
// palette per colour group, as an AppWindow's do, and the window carries it on to its menus, popups and
// tooltips (`CompanionKeyPanel::hold`).
Item {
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
