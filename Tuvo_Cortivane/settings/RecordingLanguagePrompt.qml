import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the sheet.
UnavailableSheet {
    objectName: "recordingLanguagePrompt"
    title: "Recording Language"
    note: "The recording-language question is not available yet."
}
