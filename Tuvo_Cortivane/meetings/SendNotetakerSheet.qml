import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the sheet.
UnavailableSheet {
    objectName: "sendNotetakerSheet"
    title: "Send Notetaker"

}
