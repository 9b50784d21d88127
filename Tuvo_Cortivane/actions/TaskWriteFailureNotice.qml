import TuvoCortivane.Actions
import TuvoCortivane.Components
import QtQuick

// Where a page's task change was refused: the sentence of the store's last refused change (what failed and
// what to do), with a button that closes it. Shown only while there is one.
LoadFailureBanner {
    id: notice
    readonly property TaskWriteFailureState failure: TaskWriteFailureState {}
    text: failure.sentence
    offersRetry: false
    offersClose: true
    onClose: failure.dismiss()
}
