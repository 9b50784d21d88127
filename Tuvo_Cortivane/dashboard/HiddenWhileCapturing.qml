import TuvoCortivane
import QtQuick

// Shows its content only while no capture records or uploads, following the capture at once; while
// one runs the content is not even made.
Loader {
    id: hidden
    required property LiveCaptureState capture
    property Component content

    active: !capture.capturing
    visible: active
    sourceComponent: content
}
