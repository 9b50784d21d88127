import TuvoCortivane
import QtQuick

// Stands in until its own issue builds the sheet.
UnavailableSheet {
    objectName: "analyticsConsentPrompt"
    title: "Analytics"
    note: "The analytics question is not available yet."
}
