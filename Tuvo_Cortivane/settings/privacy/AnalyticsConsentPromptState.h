#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace quorvel {

class Preferences;

// The once-asked analytics question: either answer marks it answered ("mac.analyticsConsent.answered")
// and grants (with the signed-in user's lower-case id, or none) or revokes consent, then `answered`.
class AnalyticsConsentPromptState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    struct Collaborators
    {
        Preferences &defaults;
        std::function<std::optional<QString>()> signedInUserId; // lower case
        std::function<void(std::optional<QString>)> grantConsent;
        std::function<void()> revokeConsent;
    };

    // QML's: the shared preferences, gateway and analytics service.
    explicit AnalyticsConsentPromptState(QObject *parent = nullptr);
    AnalyticsConsentPromptState(Collaborators collaborators, QObject *parent = nullptr);

    Q_INVOKABLE void answer(bool allow);

Q_SIGNALS:
    void answered();

private:
    Collaborators m_services;
};

} // namespace quorvel
