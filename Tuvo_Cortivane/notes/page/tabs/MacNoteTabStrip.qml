import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The row of a note page's tab labels: a label per tab with its count and the selected tab's underline,
// the page's plus menu after the last tab, and the copy button of the selected tab at the far end.
// Ctrl+1 … Ctrl+9 select the first nine tabs; Ctrl+Shift+C copies. Tabs that do not fit first move closer
// and shorten their longest titles with an ellipsis, down to a few letters each, and only then scroll
// sideways in their own view; the plus and the copy button always keep their places whole.
Item {
    id: root
    property var page
    property MacMeetingModel meeting: null
    // The plus menu the page places after the last tab, shown while the page offers it.
    property Component plus: null
    readonly property MacNoteTabStripState stripState: strip

    MacNoteTabStripState {
        id: strip
        page: root.page
        meeting: root.meeting
        reduceMotion: ReduceMotion.reduceMotion
    }

    implicitHeight: row.implicitHeight
    implicitWidth: row.implicitWidth

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        Flickable {
            id: tabsView
            objectName: "noteTabsView"
            // As wide as the tabs, less when they do not fit: the plus and the copy button keep their places.
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.maximumWidth: tabsRow.naturalWidth
            Layout.preferredWidth: tabsRow.naturalWidth
            Layout.preferredHeight: tabsRow.implicitHeight
            Layout.alignment: Qt.AlignVCenter
            contentWidth: tabsRow.implicitWidth
            contentHeight: tabsRow.implicitHeight
            interactive: contentWidth > width
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.HorizontalFlick
            clip: contentWidth > width

            // The selected tab is scrolled into view, whatever chose it.
            property Item selectedTab: null
            function reveal() {
                if (contentWidth <= width) {
                    contentX = 0
                    return
                }
                if (!selectedTab)
                    return
                const left = selectedTab.x
                const right = left + selectedTab.width
                if (left < contentX)
                    contentX = left
                else if (right > contentX + width)
                    contentX = Math.min(Math.max(0, contentWidth - width), right - width)
            }
            onSelectedTabChanged: Qt.callLater(reveal)
            onWidthChanged: Qt.callLater(reveal)
            onContentWidthChanged: Qt.callLater(reveal)

            Row {
                id: tabsRow
                readonly property real wideSpacing: 22
                // Tabs that do not fit move closer together before their titles shorten.
                readonly property bool squeezed: naturalWidth > tabsView.width + 0.5
                spacing: squeezed ? 12 : wideSpacing
                // What the tabs take with their titles whole, at the wide spacing.
                readonly property real naturalWidth: {
                    let width = Math.max(0, tabButtons.count - 1) * wideSpacing
                    for (let i = 0; i < tabButtons.count; ++i) {
                        const tab = tabButtons.itemAt(i)
                        width += tab ? tab.naturalWidth : 0
                    }
                    return width
                }
                // The widest a title may be for all of them to fit the view: the longest give way first.
                readonly property real titleCap: {
                    if (!squeezed)
                        return Infinity
                    let room = tabsView.width - Math.max(0, tabButtons.count - 1) * spacing
                    const titles = []
                    for (let i = 0; i < tabButtons.count; ++i) {
                        const tab = tabButtons.itemAt(i)
                        if (!tab)
                            continue
                        room -= tab.naturalWidth - tab.titleWidth
                        titles.push(tab.titleWidth)
                    }
                    titles.sort((a, b) => a - b)
                    for (let i = 0; i < titles.length; ++i) {
                        const even = room / (titles.length - i)
                        if (titles[i] > even)
                            return Math.max(minimumTitleWidth, even)
                        room -= titles[i]
                    }
                    return Infinity
                }
                readonly property real minimumTitleWidth: 30

                Repeater {
                    id: tabButtons
                    // A count, so the buttons stay while their texts change and the underline can fade.
                    model: strip.tabs.length

                    delegate: AbstractButton {
                        id: tabButton
                        required property int index
                        ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                        readonly property var tab: strip.tabs[index] || ({})
                        readonly property bool selected: tab.selected === true
                        readonly property real titleWidth: tabTitle.implicitWidth
                        // From the texts' own widths, never the row's, which follows the cap.
                        readonly property real naturalWidth: leftPadding + rightPadding + tabTitle.implicitWidth
                                                             + (tabCount.visible ? labelRow.spacing + tabCount.implicitWidth : 0)
                        objectName: "noteTab" + index
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        hoverEnabled: true
                        Accessible.role: Accessible.PageTab
                        Accessible.name: tab.title || ""
                        Accessible.selected: selected
                        onClicked: strip.select(index)
                        onSelectedChanged: if (selected) tabsView.selectedTab = tabButton
                        onXChanged: if (selected) Qt.callLater(tabsView.reveal)

                        // Tabs that appear slide in unless the desktop asks for less motion.
                        opacity: 0
                        Component.onCompleted: {
                            appear.start()
                            if (selected)
                                tabsView.selectedTab = tabButton
                        }
                        NumberAnimation {
                            id: appear
                            target: tabButton
                            property: "opacity"
                            from: strip.springDuration > 0 ? 0 : 1
                            to: 1
                            duration: strip.springDuration
                            easing.type: Easing.OutCubic
                        }

                        Shortcut {
                            sequence: tabButton.tab.shortcut || ""
                            // Only the shown page's tabs: a hidden page's same keys would make every press ambiguous.
                            enabled: sequence !== "" && tabButton.visible
                            onActivated: strip.select(tabButton.index)
                        }

                        contentItem: Column {
                            spacing: 6
                            Row {
                                id: labelRow
                                spacing: 5
                                Label {
                                    id: tabTitle
                                    objectName: "noteTabTitle" + tabButton.index
                                    text: tabButton.tab.title || ""
                                    textFormat: Text.PlainText
                                    width: Math.min(implicitWidth, tabsRow.titleCap)
                                    elide: Text.ElideRight
                                    font.pixelSize: 14
                                    font.weight: tabButton.selected ? Font.DemiBold : Font.Normal
                                    color: tabButton.selected ? Palette.text : Palette.secondaryText
                                    Behavior on color {
                                        ColorAnimation { duration: strip.springDuration }
                                    }
                                }
                                Label {
                                    id: tabCount
                                    objectName: "noteTabCount" + tabButton.index
                                    visible: (tabButton.tab.count || 0) >= 1
                                    text: String(tabButton.tab.count || 0)
                                    font.pixelSize: 12
                                    font.weight: Font.Medium
                                    color: Palette.secondaryText
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                            Rectangle {
                                objectName: "noteTabUnderline" + tabButton.index
                                width: labelRow.width
                                height: 2
                                radius: 1
                                color: Palette.brand
                                opacity: tabButton.selected ? 1 : 0
                                Behavior on opacity {
                                    NumberAnimation { duration: strip.springDuration; easing.type: Easing.OutCubic }
                                }
                            }
                        }
                    }
                }

            }
        }

        Loader {
            objectName: "noteTabPlus"
            Layout.alignment: Qt.AlignVCenter
            Layout.leftMargin: 10
            active: strip.showsPlus && root.plus !== null
            visible: active
            sourceComponent: root.plus
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }

        AbstractButton {
            id: copyButton
            objectName: "noteTabCopy"
            visible: strip.hasCopy
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 30
            implicitHeight: 26
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: AppToolTip.delay
            ToolTip.text: strip.copyTip
            Accessible.name: strip.copyTip
            onClicked: strip.copy()
            ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
            background: ChipBackground {}
            contentItem: Item {
                Symbol {
                    objectName: "noteTabCopySymbol"
                    anchors.centerIn: parent
                    name: strip.didCopy ? "checkmark" : "doc.on.doc"
                    size: 12
                    color: strip.didCopy ? Palette.accent : Palette.secondaryText
                    // The confirmation fades whatever the motion setting.
                    Behavior on color {
                        ColorAnimation { duration: 150; easing.type: Easing.InOutQuad }
                    }
                }
            }
        }
    }

    Shortcut {
        sequence: "Ctrl+Shift+C"
        enabled: strip.hasCopy && root.visible
        onActivated: strip.copy()
    }
}
