import QtQuick
import QtQuick.Controls

// A row of SegmentButtons, one of them chosen (currentIndex).
TabBar {
    spacing: 2
    background: null
}
