import TuvoCortivane.Assistant
import QtQuick

// Room at the end of a note page's content, so its last lines scroll out from under the floating pill.
Item {
    id: root
    property QtObject model: null
    property bool isOwner: false

    MacActionsPillState {
        id: pill
        model: root.model
        isOwner: root.isOwner
    }

    objectName: "pillClearance"
    implicitHeight: pill.clearanceHeight
    Accessible.ignored: true
}
