import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the sheet.
UnavailableSheet {
    objectName: "autoInsertSetupSheet"
    title: "Automatic Insertion"
    note: "The set-up for typing dictations into other programs is not available yet."
}
