import TuvoCortivane
import QtQuick

// The phone-app promotion pill; it shows nothing until its own issue decides when it should.
Item {
    objectName: "iPhonePromoPill"
    required property IPhonePresenceService presence
    property bool dismissedThisRun: false
    visible: false
    implicitHeight: 0
}
