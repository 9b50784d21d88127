import TuvoCortivane.Demo
import TuvoCortivane.Appearance
import TuvoCortivane.Assistant
import QtQuick
import QtQuick.Controls

// The real pill of a note's actions, asked to step aside: it fades while its popover is closed and stays
// while the popover is open, so the popover never points at nothing.
Item {
    id: root
    required property QtObject model

    MacActionsPill {
        anchors.centerIn: parent
        pillState: strip
        demoRunning: true
        maxWidth: root.width - 120
        popoverContent: Component {
            Label {
                padding: 20
                text: "What Tuvo did on this note"
                color: Palette.text
            }
        }
    }

    // Declared last so that it goes after the pill that reads it.
    MacActionsPillState {
        id: strip
        model: root.model
        isOwner: true
        isHidden: true
    }
}
