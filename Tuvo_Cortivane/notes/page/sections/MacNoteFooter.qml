import TuvoCortivane.Notes
import TuvoCortivane.Appearance
import TuvoCortivane.Components
import TuvoCortivane.Shell
import QtQuick
import QtQuick.Controls

// The end of a note page's content: the tags as one "#" line and the linked notes as a wrapping row of
// titles. A click opens the linked note; the owner can remove a link from its context menu.
Column {
    id: root
    property var page
    readonly property MacNoteFooterState footerState: footer

    MacNoteFooterState {
        id: footer
        page: root.page
    }

    visible: !footer.isEmpty
    spacing: 6
    topPadding: footer.isEmpty ? 0 : 8

    TextEdit {
        objectName: "footerTags"
        visible: footer.tagsLine.length > 0
        width: root.width
        text: footer.tagsLine
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: 13
        color: Palette.secondaryText
        selectionColor: Palette.selection
    }

    FlowLayout {
        objectName: "footerLinks"
        visible: footer.links.length > 0
        width: root.width
        spacing: 6

        Label {
            text: qsTr("Linked:")
            font.pixelSize: 13
            color: Palette.secondaryText
        }

        Repeater {
            model: KeptRows { rows: footer.links }
            delegate: AbstractButton {
                id: link
                required property var modelData
                required property int index
                objectName: "footerLink" + index
                ListKeyRing { anchors.fill: parent; anchors.margins: -2; visible: parent.visualFocus }
                // A kept row handed another link closes the menu opened for the link it showed.
                readonly property string referenceId: modelData.referenceId
                onReferenceIdChanged: linkMenu.close()
                hoverEnabled: true
                width: Math.min(implicitWidth, 320)
                ToolTip.visible: hovered && !linkMenu.opened
                ToolTip.delay: AppToolTip.delay
                ToolTip.text: modelData.title
                Accessible.name: modelData.title
                onClicked: footer.open(index)
                contentItem: Label {
                    text: link.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Palette.accent
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    enabled: footer.canRemoveLinks
                    onTapped: linkMenu.make().popup()
                }
                OnDemandPopup {
                    id: linkMenu
                    sourceComponent: Menu {
                        MenuItem {
                            objectName: "footerRemoveLink" + link.index
                            text: qsTr("Remove Link")
                            onTriggered: footer.removeLink(link.index)
                        }
                    }
                }
            }
        }
    }
}
