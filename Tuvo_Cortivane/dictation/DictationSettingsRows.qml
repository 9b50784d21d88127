import TuvoCortivane.Dictation
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The dictation settings that change how a dictation starts and lands: the dictation key, how text is
// inserted and smart formatting. Every choice is stored (and the key armed) the moment it is made.
ColumnLayout {
    id: rows
    objectName: "dictationSettingsRows"
    required property DictationSettingsState settings
    // The settings page shows whether other windows can be typed into; the dictation page leaves that
    // to its auto-insert banner.
    property bool showsAccessibility: false
    property bool axTrusted: true
    // On a Wayland session: how words reach other programs there, in place of the permission row.
    property string otherPrograms: ""
    signal enableAccessibilityRequested()
    readonly property int labelWidth: 120
    spacing: 6

    component Caption: Label {
        Layout.fillWidth: true
        Layout.leftMargin: rows.labelWidth + 12
        font.pixelSize: 11
        color: Palette.secondaryText
        wrapMode: Text.Wrap
    }

    RowLayout {
        objectName: "triggerKeyRow"
        // Where the desktop binds nothing for the app, no key can start a dictation: only the note below shows.
        visible: rows.settings.keyCanWork
        spacing: 12
        Label {
            Layout.preferredWidth: rows.labelWidth
            text: "Dictation key"
        }
        ComboBox {
            objectName: "triggerKeyPicker"
            model: rows.settings.triggerKeyLabels
            currentIndex: rows.settings.triggerKeyIndex
            implicitContentWidthPolicy: ComboBox.WidestText
            onActivated: index => rows.settings.triggerKeyIndex = index
        }
    }
    RowLayout {
        objectName: "triggerKeyUnavailable"
        visible: rows.settings.keyUnavailable || !rows.settings.keyCanWork
        Layout.leftMargin: rows.labelWidth + 12
        spacing: 8
        Symbol {
            name: "hand.raised.fill"
            size: 13
            color: Palette.warning
        }
        Label {
            Layout.fillWidth: true
            text: rows.settings.keyUnavailableText
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }
    RowLayout {
        objectName: "triggerKeyNeedsAccessibility"
        visible: rows.showsAccessibility && rows.otherPrograms === "" && rows.settings.keyChosen && !rows.axTrusted
        Layout.leftMargin: rows.labelWidth + 12
        spacing: 8
        Symbol {
            name: "hand.raised.fill"
            size: 13
            color: Palette.warning
        }
        Label {
            Layout.fillWidth: true
            text: "The dictation key needs Accessibility permission — the same one auto-insert uses."
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
        Button {
            text: "Enable"
            font.pixelSize: 11
            onClicked: rows.enableAccessibilityRequested()
        }
    }
    Caption {
        objectName: "triggerKeyCaption"
        visible: rows.settings.keyCanWork
        text: "The dictation key works two ways: HOLD it and talk — release to insert. Or DOUBLE-TAP to dictate hands-free, then tap once more to insert. Ordinary shortcuts stay safe: pressing any other key with it (like Ctrl+C) never triggers dictation."
    }

    RowLayout {
        spacing: 12
        Layout.topMargin: 4
        Label {
            Layout.preferredWidth: rows.labelWidth
            text: "Insert text"
        }
        ComboBox {
            objectName: "insertionModePicker"
            model: rows.settings.insertionModeLabels
            currentIndex: rows.settings.insertionModeIndex
            implicitContentWidthPolicy: ComboBox.WidestText
            onActivated: index => rows.settings.insertionModeIndex = index
        }
    }
    RowLayout {
        objectName: "accessibilityRow"
        visible: rows.showsAccessibility && rows.otherPrograms === ""
        spacing: 12
        Label {
            Layout.preferredWidth: rows.labelWidth
            text: "Accessibility"
        }
        Label {
            objectName: "accessibilityState"
            text: rows.axTrusted ? "Granted" : "Not granted"
            // The palette's own: a bright orange on white does not read.
            color: rows.axTrusted ? Palette.success : Palette.warning
        }
        Button {
            objectName: "accessibilityEnable"
            visible: !rows.axTrusted
            text: "Enable"
            font.pixelSize: 11
            onClicked: rows.enableAccessibilityRequested()
        }
    }

    RowLayout {
        objectName: "otherProgramsRow"
        visible: rows.showsAccessibility && rows.otherPrograms !== ""
        spacing: 12
        Label {
            Layout.preferredWidth: rows.labelWidth
            Layout.alignment: Qt.AlignTop
            text: "Other apps"
        }
        Label {
            objectName: "otherProgramsState"
            Layout.fillWidth: true
            text: rows.otherPrograms
            wrapMode: Text.Wrap
        }
    }

    RowLayout {
        spacing: 12
        Layout.topMargin: 4
        Label {
            Layout.preferredWidth: rows.labelWidth
            text: "Smart formatting"
        }
        AppSwitch {
            objectName: "smartFormattingSwitch"
            checked: rows.settings.smartFormatting
            onToggled: rows.settings.smartFormatting = checked
        }
    }
    Caption {
        text: "Structures your dictation the way you'd write it — paragraphs at topic shifts, lists when you enumerate, email shape in mail apps — inferred from your pauses and wording, in any language. Short dictations are never reformatted. Turn off for plain text exactly as you spoke it."
    }
}
