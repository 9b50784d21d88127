import QtQuick
import QtQuick.Controls

// A row of SegmentButtons, one of them chosen (currentIndex). The segments share the bar's width equally,
// so by itself the bar is wide enough for its longest title to fit whole in every share.
TabBar {
    id: bar
    spacing: 2
    background: null
    implicitWidth: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const segment = itemAt(i)
            if (segment)
                widest = Math.max(widest, segment.implicitWidth)
        }
        return count * widest + Math.max(0, count - 1) * spacing + leftPadding + rightPadding
    }
}
