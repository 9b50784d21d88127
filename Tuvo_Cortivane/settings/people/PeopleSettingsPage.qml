import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The People page: add someone, answer the requests you got, withdraw the ones you sent, and remove
// connections. Everything is reloaded each time the page comes on screen.
Item {
    id: page
    property PeopleSettingsPageState pageState: PeopleSettingsPageState {}

    objectName: "peopleSettingsPage"
    Component.onCompleted: pageState.appear()

    component SectionHeader: Label {
        font.weight: Font.DemiBold
        font.pixelSize: 13
        Layout.topMargin: 14
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width - 48
            x: 24
            spacing: 8

            Label {
                objectName: "peopleTitle"
                text: "People"
                font.pixelSize: 22
                font.weight: Font.DemiBold
                Layout.topMargin: 20
            }

            LoadFailureBanner {
                objectName: "peopleLoadError"
                Layout.fillWidth: true
                text: page.pageState.loadError
                onRetry: page.pageState.retryLoad()
            }
            RowLayout {
                visible: page.pageState.errorText !== ""
                Layout.fillWidth: true
                spacing: 6
                Symbol { name: "exclamationmark.triangle"; color: Palette.destructive }
                Label {
                    objectName: "peopleError"
                    Layout.fillWidth: true
                    text: page.pageState.errorText
                    color: Palette.destructive
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
            RowLayout {
                visible: page.pageState.status !== ""
                Layout.fillWidth: true
                spacing: 6
                Symbol { name: "checkmark.circle"; color: Palette.secondaryText }
                Label {
                    objectName: "peopleStatus"
                    Layout.fillWidth: true
                    text: page.pageState.status
                    color: Palette.secondaryText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }

            SectionHeader { text: "Add someone" }
            PeopleSearchSection { sectionState: page.pageState.search }

            SectionHeader {
                objectName: "peopleRequestsHeader"
                visible: page.pageState.requests.length > 0
                text: "Requests for you"
            }
            Repeater {
                model: KeptRows { rows: page.pageState.requests }
                delegate: PeoplePersonRow {
                    id: requestRow
                    required property var modelData
                    objectName: "peopleRequest_" + modelData.id
                    title: modelData.title
                    caption: modelData.caption
                    initials: modelData.initials
                    Button {
                        objectName: "peopleDecline"
                        text: "Decline"
                        enabled: !requestRow.modelData.busy
                        onClicked: page.pageState.decline(requestRow.modelData.id)
                    }
                    ProminentButton {
                        objectName: "peopleAccept"
                        text: "Accept"
                        highlighted: true
                        enabled: !requestRow.modelData.busy
                        onClicked: page.pageState.accept(requestRow.modelData.id)
                    }
                }
            }

            SectionHeader {
                objectName: "peopleSentHeader"
                visible: page.pageState.sent.length > 0
                text: "Requests you sent"
            }
            Repeater {
                model: KeptRows { rows: page.pageState.sent }
                delegate: PeoplePersonRow {
                    id: sentRow
                    required property var modelData
                    objectName: "peopleSent_" + modelData.id
                    title: modelData.title
                    caption: modelData.caption
                    initials: modelData.initials
                    Button {
                        objectName: "peopleCancel"
                        text: "Cancel"
                        enabled: !sentRow.modelData.busy
                        onClicked: page.pageState.cancelRequest(sentRow.modelData.id)
                    }
                }
            }

            SectionHeader { text: "Your people" }
            Label {
                objectName: "peopleEmpty"
                visible: page.pageState.people.length === 0
                Layout.fillWidth: true
                text: "No connections yet. Once you're connected you can share notes and meetings, and assign actions to each other."
                font.pixelSize: 13
                color: Palette.secondaryText
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: KeptRows { rows: page.pageState.people }
                delegate: PeoplePersonRow {
                    id: personRow
                    required property var modelData
                    objectName: "peoplePerson_" + modelData.id
                    title: modelData.title
                    caption: modelData.caption
                    initials: modelData.initials
                    Button {
                        objectName: "peopleRemove"
                        text: "Remove"
                        enabled: !personRow.modelData.busy
                        palette.buttonText: Palette.destructive
                        onClicked: page.pageState.remove(personRow.modelData.id)
                    }
                }
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
