import TuvoCortivane
import QtQuick

// Stands in the wizard's step table for a step view that is not built yet; names the view it stands for.
UnavailableScreen {
    id: placeholder
    objectName: "firstRunStepPlaceholder"
    property string viewName
    property string detail
    title: detail.length > 0 ? viewName + " (" + detail + ")" : viewName
    note: "This step is not available yet."
}
