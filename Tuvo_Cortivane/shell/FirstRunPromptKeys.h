#pragma once

#include <QtCore/QString>

namespace quorvel::FirstRunPromptKeys {

// Written by the sheets themselves when answered; the main window only reads them.
inline const QString analyticsConsentAnswered = QStringLiteral("mac.analyticsConsent.answered");
inline const QString autoInsertSetupDismissed = QStringLiteral("dictation.axSetupDismissed");
inline const QString dictationInsertionMode = QStringLiteral("dictation.insertionMode");
inline const QString recordingLanguageAsked = QStringLiteral("macRecordingLanguageAsked");

} // namespace quorvel::FirstRunPromptKeys
