import TuvoCortivane.Settings
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// "Add someone": the search field, its hits with their connect control, and the e-mail invite when a
// typed address finds nobody.
ColumnLayout {
    id: section
    required property PeopleSearchSectionState sectionState

    objectName: "peopleSearchSection"
    Layout.fillWidth: true
    spacing: 8

    TextField {
        objectName: "peopleSearchField"
        Layout.fillWidth: true
        placeholderText: "Email address, name, or username"
        inputMethodHints: Qt.ImhNoPredictiveText
        text: section.sectionState.query
        onTextEdited: section.sectionState.query = text
    }
    Label {
        Layout.fillWidth: true
        text: "Find someone by their exact email address, or by the start of their name or username."
        font.pixelSize: 11
        color: Palette.secondaryText
        wrapMode: Text.WordWrap
    }
    RowLayout {
        objectName: "peopleSearching"
        visible: section.sectionState.isSearching
        spacing: 8
        SmallSpinner { implicitWidth: 16; implicitHeight: 16; running: parent.visible }
        Label { text: "Searching…"; font.pixelSize: 11; color: Palette.secondaryText }
    }
    Repeater {
        model: KeptRows { rows: section.sectionState.results }
        delegate: PeoplePersonRow {
            id: hitRow
            required property var modelData
            objectName: "peopleHit_" + modelData.id
            title: modelData.title
            caption: modelData.caption
            initials: modelData.initials
            Label {
                objectName: "peopleHitState"
                visible: hitRow.modelData.control === "connected" || hitRow.modelData.control === "requested"
                text: hitRow.modelData.control === "connected" ? "Connected" : "Requested"
                font.pixelSize: 11
                color: Palette.secondaryText
            }
            SmallSpinner {
                visible: hitRow.modelData.control === "busy"
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            Button {
                objectName: "peopleConnect"
                visible: hitRow.modelData.control === "connect"
                text: "Connect"
                onClicked: section.sectionState.connectWith(hitRow.modelData.id)
            }
        }
    }
    RowLayout {
        objectName: "peopleInviteRow"
        visible: section.sectionState.showsInvite
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "peopleInviteTitle"
                Layout.fillWidth: true
                text: section.sectionState.inviteTitle
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: "Send them an invite — when they sign up you'll be connected automatically."
                font.pixelSize: 11
                color: Palette.secondaryText
                wrapMode: Text.WordWrap
            }
        }
        Button {
            objectName: "peopleInvite"
            text: "Invite"
            enabled: !section.sectionState.isInviting
            onClicked: section.sectionState.invite()
        }
    }
}
