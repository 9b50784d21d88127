import TuvoCortivane
import QtQuick

// Behind the toolbar's read-aloud button, so the read-aloud panel can open under it; the panel comes with
// its own issue.
Item {
    objectName: "readAloudToolbarAnchor"
}
