import TuvoCortivane.Dashboard
import QtQuick

// Shows its content only while no capture records or uploads, following the capture at once; while
// one runs the content is not even made.
Loader {
    id: hidden
    required property LiveCaptureState voice
    property Component content

    active: !voice.capturing
    visible: active
    sourceComponent: content
}
