import QtQuick

// The voice sphere's place: its mood and level. It draws nothing yet; the sphere itself comes later.
Item {
    id: sphere
    property string mood: "resting"
    property real level: 0
}
