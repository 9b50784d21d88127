import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Media
import QtQuick

// One picture of a saved item: the kind symbol with a spinner while it loads, "Preview unavailable"
// when it failed, the platform's name when there is nothing to load.
Item {
    id: root
    // "video", "image", "carousel" or "link".
    property string kind
    property string platformName
    property bool fit
    property int maxPixelSize: 600
    property string resource
    property int retryID
    property string fetchedAt
    property real radius: 0
    readonly property alias loadState: loader
    signal failure()

    Accessible.ignored: true

    MacMediaImageState {
        id: loader
        resource: root.resource
        maxPixelSize: root.maxPixelSize
        retryID: root.retryID
        fetchedAt: root.fetchedAt
        onFailure: root.failure()
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Palette.surface
    }
    MediaPictureItem {
        objectName: "mediaPicture"
        anchors.fill: parent
        visible: loader.hasImage
        image: loader.image
        fit: root.fit
        radius: root.radius
    }
    Column {
        anchors.centerIn: parent
        spacing: 10
        visible: !loader.hasImage
        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.kind === "video" ? "play.rectangle" : root.kind === "link" ? "link" : "photo.stack"
            size: 30
            color: Palette.secondaryText
        }
        SmallSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.resource !== "" && !loader.failed
            color: Palette.secondaryText
        }
        Text {
            objectName: "mediaImageLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.resource === "" || loader.failed
            text: loader.failed ? qsTr("Preview unavailable") : root.platformName
            font.pixelSize: 11
            color: Palette.secondaryText
        }
    }
}
