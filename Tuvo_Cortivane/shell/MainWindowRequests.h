#pragma once

#include "support/NotificationCenter.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace quorvel::MainWindowRequests {

// In-process requests the main window answers, posted on the shared notification centre.
inline const QString openDictionary = QStringLiteral("Quorvel.OpenDictionary");
inline const QString openEntry = QStringLiteral("Quorvel.OpenEntry");
inline const QString openProject = QStringLiteral("Quorvel.OpenProject");
inline const QString openActions = QStringLiteral("Quorvel.OpenActions");
inline const QString sendNotetaker = QStringLiteral("Quorvel.SendNotetaker");
inline const QString openAskWithEntries = QStringLiteral("Quorvel.OpenAskWithEntries");
inline const QString openAskWithPrompt = QStringLiteral("Quorvel.OpenAskWithPrompt");
inline const QString editProject = QStringLiteral("Quorvel.EditProject");
inline const QString newFolder = QStringLiteral("Quorvel.NewFolder");

// A request for the Dictionary tab that no dictation page has seen yet (the page shown next takes it); this run
// only.
inline bool pendingOpenDictionary = false;

// A request's payload that is not an object (an id, a list of ids, a text) travels in the user info
// under this key.
inline const QString payloadKey = QStringLiteral("object");

inline QVariant payload(const Notification &notification)
{
    return notification.userInfo.value(payloadKey);
}

inline QVariantMap withPayload(const QVariant &value)
{
    return {{payloadKey, value}};
}

} // namespace quorvel::MainWindowRequests
