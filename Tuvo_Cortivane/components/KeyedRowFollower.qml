import QtQuick

// Keeps the row the list keys reached whole in view while the rows built around it settle their heights (the
// list placed them by estimates; their layouts settle a frame later) and move it. `follow()` after each key move;
// a scroll by hand ends it. `placeRequested` asks the list to place the row again.
QtObject {
    id: follower
    required property Flickable view
    property Item row: null
    property bool following: false
    signal placeRequested()

    function follow() { following = true }
    function place() {
        if (following && row)
            placeRequested()
    }

    readonly property Connections movements: Connections {
        target: follower.view
        function onMovementStarted() { follower.following = false }
    }
    readonly property Connections rowMoves: Connections {
        target: follower.following ? follower.row : null
        function onYChanged() { Qt.callLater(follower.place) }
        function onHeightChanged() { Qt.callLater(follower.place) }
    }
}
