import TuvoCortivane.Notes
import TuvoCortivane.Components
import QtQuick

// The chips that narrow a notes list to one source: "All", then each source the list holds (and the
// chosen one). Nothing at all when fewer than two sources are offered. The list owns the selection and
// sets it from `picked`.
FlowLayout {
    id: root
    // The chosen source's name, empty for All.
    property string selection
    // The source names the list holds; null offers every source.
    property var availableSources: null
    readonly property SourceFilterRowState rowState: filter
    signal picked(string selection)

    SourceFilterRowState {
        id: filter
        selection: root.selection
        availableSources: root.availableSources
        onPicked: (selection) => root.picked(selection)
    }

    objectName: "sourceFilterRow"
    spacing: 6
    visible: filter.isShown

    Repeater {
        model: KeptRows { rows: filter.chips }
        delegate: FilterChip {
            required property var modelData
            objectName: "filterChip_" + (modelData.source === "" ? "all" : modelData.source)
            label: modelData.label
            iconName: modelData.icon
            isSelected: modelData.selected
            onClicked: filter.click(modelData.source)
        }
    }
}
