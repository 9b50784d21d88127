import TuvoCortivane
import QtQuick

// Stands in for the notes list until its own issue builds it; a note opened into it shows its page.
Item {
    id: root
    objectName: "chatsView"
    // The note opened first, as an upper-case id; empty for none.
    property string initialEntryID

    UnavailableScreen {
        objectName: "chatsPlaceholder"
        anchors.fill: parent
        visible: !pageState.page
        title: "Notes"
    }

    ChatDetailViewState {
        id: pageState
        entryId: root.initialEntryID
    }

    Loader {
        anchors.fill: parent
        active: root.initialEntryID !== ""
        sourceComponent: ChatDetailView { viewState: pageState }
    }
}
