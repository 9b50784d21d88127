import TuvoCortivane.Onboarding
import TuvoCortivane.Appearance
import QtQuick
import QtQuick.Controls

// Which language the user dictates in, chosen from "Auto-detect" and the recording languages.
OneActionStepView {
    id: step
    objectName: "languageStep"
    property QtObject firstRunState
    stepState: LanguageStepState { id: languageState; firstRunState: step.firstRunState }
    customControl: Component {
        ComboBox {
            id: picker
            objectName: "languagePicker"
            implicitWidth: 300
            implicitHeight: 32
            font.pixelSize: 14
            model: languageState.entries
            currentIndex: languageState.currentIndex
            displayText: currentIndex >= 0 ? currentText : ""
            Accessible.name: "Language"
            onActivated: (index) => {
                languageState.choose(index)
                // The state holds the choice; the picker keeps following it.
                currentIndex = Qt.binding(() => languageState.currentIndex)
            }
            contentItem: Text {
                leftPadding: 10
                rightPadding: picker.indicator ? picker.indicator.width + 6 : 6
                text: picker.displayText
                font: picker.font
                color: Palette.text
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            delegate: ItemDelegate {
                id: entry
                required property int index
                required property string modelData
                width: picker.width
                highlighted: picker.highlightedIndex === index
                contentItem: Column {
                    spacing: 4
                    Text {
                        width: entry.width - 24
                        text: entry.modelData
                        font: picker.font
                        color: entry.highlighted ? entry.palette.highlightedText : Palette.text
                        elide: Text.ElideRight
                    }
                    // The automatic entry stands apart from the languages.
                    Rectangle {
                        visible: entry.index === 0
                        width: entry.width - 24
                        height: 1
                        color: Palette.separator
                    }
                }
            }
        }
    }
}
