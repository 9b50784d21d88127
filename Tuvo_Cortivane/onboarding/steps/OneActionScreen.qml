import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A step that asks for one decision: a glyph, a headline, an optional sentence, one control and a caption,
// centred in the area it is given. A slot left empty (null or "") takes no room.
ColumnLayout {
    id: screen
    property string headline
    property string sentence
    property Component hero: null
    property Component control: null
    property string caption

    spacing: 18

    Item { Layout.fillHeight: true; Layout.fillWidth: true }

    Loader {
        objectName: "oneActionHero"
        Layout.alignment: Qt.AlignHCenter
        visible: screen.hero !== null
        sourceComponent: screen.hero
    }

    ColumnLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.fillWidth: true
        spacing: 10
        Label {
            objectName: "oneActionHeadline"
            Layout.fillWidth: true
            text: screen.headline
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 30
            font.weight: Font.DemiBold
            color: Palette.text
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "oneActionSentence"
            visible: screen.sentence.length > 0
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(420, screen.width)
            text: screen.sentence
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
            color: Palette.secondaryText
            wrapMode: Text.Wrap
        }
    }

    Loader {
        objectName: "oneActionControl"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 4
        visible: screen.control !== null
        sourceComponent: screen.control
    }

    Label {
        objectName: "oneActionCaption"
        visible: screen.caption.length > 0
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Math.min(420, screen.width)
        text: screen.caption
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 11
        color: Palette.tertiaryText
        wrapMode: Text.Wrap
    }

    Item { Layout.fillHeight: true; Layout.fillWidth: true }
}
