import TuvoCortivane.Dictation
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The dictation page: past dictations of this computer and the backend, and the personal dictionary.
Item {
    id: root
    objectName: "dictationHistoryView"
    // Made by whoever shows the page (a new one per showing).
    property DictationHistoryViewState page
    readonly property DictationHistoryViewModel vm: page ? page.history : null
    readonly property bool onDictionary: page !== null && page.tab === "Dictionary"
    readonly property bool showsLoading: vm !== null && vm.isLoading && !vm.hasRecords
    property QtObject appeared: null
    // The window toolbar's place for the page's search field; none: the field stays in the header.
    property Item toolbarSlot: null
    // The dictation key, text insertion and formatting choices; made with the page unless given.
    property DictationSettingsState settings: DictationSettingsState {}

    function show() {
        if (page && appeared !== page) {
            appeared = page
            page.appear()
        }
    }
    onPageChanged: show()
    Component.onCompleted: show()

    Loader {
        anchors.fill: parent
        // On the model, not the page: the model's binding settles after the page's.
        active: root.vm !== null
        sourceComponent: content
    }

    Component {
        id: content
    ColumnLayout {
        spacing: 0

        ColumnLayout {
            objectName: "dictationHeader"
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 10

            RowLayout {
                id: introRow
                Layout.fillWidth: true
                spacing: 10
                Symbol {
                    name: "text.cursor"
                    size: 22
                    color: Palette.accent
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: root.page.introTitle
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Label {
                        objectName: "dictationIntroLine"
                        Layout.fillWidth: true
                        text: root.page.introLine
                        font.pixelSize: 11
                        color: Palette.secondaryText
                        wrapMode: Text.Wrap
                    }
                }
                LinkButton {
                    objectName: "dictationSettingsLink"
                    text: "Settings"
                    onClicked: root.page.openDictationSettings()
                }
            }

            // One search text for both tabs; switching tabs keeps it.
            TextField {
                objectName: "dictationSearchField"
                parent: root.toolbarSlot ? root.toolbarSlot : introRow
                width: 220
                Layout.preferredWidth: 220
                placeholderText: root.page.searchPrompt
                text: root.vm.searchText
                onTextEdited: root.vm.searchText = text
            }

            DictationSettingsRows {
                Layout.fillWidth: true
                settings: root.settings
            }

            SegmentedControl {
                objectName: "dictationTabs"
                currentIndex: root.onDictionary ? 1 : 0
                Repeater {
                    model: root.page.tabs
                    SegmentButton {
                        required property string modelData
                        objectName: "dictationTab" + modelData
                        // Each as wide as its title: shared out equally, the bar's width cuts the longer one.
                        width: implicitWidth
                        text: modelData
                        onClicked: root.page.tab = modelData
                    }
                }
            }

            NoticeRow {
                objectName: "autoInsertBanner"
                visible: root.page.showsBanner
                symbol: "hand.raised.fill"
                message: "Auto-insert is off — dictations are copied to the clipboard because this desktop doesn't let apps type into other windows."
                actionText: "Enable auto-insert"
                onAction: root.page.enableAutoInsert()
                dismissible: true
                onDismissed: root.page.dismissBanner()
            }
            NoticeRow {
                objectName: "dictationErrorRow"
                visible: root.vm.loadError.length > 0
                symbol: "exclamationmark.triangle.fill"
                message: root.vm.loadError
                actionText: "Retry"
                onAction: root.vm.startLoad()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Palette.separator
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            DictionaryView {
                anchors.fill: parent
                visible: root.onDictionary
                vm: root.page.dictionary
                query: root.vm.searchText
            }

            ColumnLayout {
                objectName: "dictationLoading"
                anchors.centerIn: parent
                visible: !root.onDictionary && root.showsLoading
                spacing: 10
                SmallSpinner {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 24
                    implicitHeight: 24
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Loading dictations…"
                    font.pixelSize: 11
                    color: Palette.secondaryText
                }
            }

            ListView {
                id: dictationList
                objectName: "dictationList"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                visible: !root.onDictionary && !root.showsLoading && count > 0
                clip: true
                model: root.vm.rows
                // Rows are made as they come into view, each at once. Rows made ahead of the view take later frames,
                // and those half made when a load replaced the list or the page went stayed alive outside any page.
                cacheBuffer: 0
                // The list keys move the current dictation; Tab from the search field comes here.
                activeFocusOnTab: true
                keyNavigationEnabled: false
                currentIndex: -1
                highlightMoveDuration: 0
                highlight: ListKeyRing { visible: dictationList.activeFocus; radius: 8 }
                // Tab into the list lands on a row the ring shows, not on none.
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                Keys.onPressed: event => event.accepted = ListKeyMove.moveCurrent(dictationList, event.key, event.modifiers)
                delegate: DictationRecordRow {
                    width: ListView.view.width
                    page: root.page
                    vm: root.vm
                }
            }

            ColumnLayout {
                objectName: "dictationEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 380)
                // "No dictations yet" only when the load succeeded; after a failure the error row speaks alone.
                visible: !root.onDictionary && !root.showsLoading && root.vm.rows.length === 0
                         && (root.vm.hasRecords || root.vm.loadError.length === 0)
                spacing: 12
                Symbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: root.vm.searchText.length === 0 ? "waveform.and.mic" : "magnifyingglass"
                    size: 34
                    color: Palette.tertiaryText
                }
                Label {
                    objectName: "dictationNoMatch"
                    Layout.fillWidth: true
                    visible: root.vm.searchText.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "No dictations match “" + root.vm.searchText + "”"
                    color: Palette.secondaryText
                }
                Label {
                    objectName: "dictationEmptyTitle"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.vm.searchText.length === 0
                    text: "No dictations yet"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "dictationEmptyInstruction"
                    Layout.fillWidth: true
                    visible: root.vm.searchText.length === 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.page.emptyInstruction
                    color: Palette.secondaryText
                }
            }
        }
    }
    }
}
