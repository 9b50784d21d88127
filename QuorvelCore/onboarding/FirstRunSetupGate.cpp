/*
 * Decides from the per-user list first and falls back on the device-wide flag only when the list
 * cannot answer. Ids are compared as lower-case text, so both sides are lowered before each
 * lookup.
 */
#include "onboarding/FirstRunSetupGate.h"

#include "support/UuidText.h"

namespace quorvel::FirstRunSetupGate {

namespace {

QString idText(const QUuid &id)
{
    return lowerText(id);
}

QStringList lowered(const QStringList &ids)
{
    QStringList result;
    result.reserve(ids.size());
    for (const QString &id : ids)
        result.append(id.toLower());
    return result;
}

} // namespace

Decision decide(const std::optional<QUuid> &userID, const std::optional<QDateTime> &accountCreatedAt, const QDateTime &now,
                bool legacyCompleted, const QStringList &completedUserIDs)
{
    if (!userID)
        return Decision{!legacyCompleted, std::nullopt};
    const QString user = idText(*userID);
    const QStringList completed = lowered(completedUserIDs);
    if (completed.contains(user))
        return Decision{false, std::nullopt};
    // A non-empty list means completion is already tracked per user, so the old flag no longer
    // speaks for an account missing from it.
    if (!legacyCompleted || !completed.isEmpty() || !accountCreatedAt)
        return Decision{true, std::nullopt};
    const qint64 age = accountCreatedAt->secsTo(now);
    // Strictly older: at 1800 seconds the wizard still shows, at 1801 the account is adopted. A
    // creation time after `now` gives a negative age and shows the wizard.
    if (age > adoptionWindow.count())
        return Decision{false, user};
    return Decision{true, std::nullopt};
}

QStringList addingCompletion(const QUuid &userID, const QStringList &completedUserIDs)
{
    QStringList result = lowered(completedUserIDs);
    const QString user = idText(userID);
    if (!result.contains(user))
        result.append(user);
    return result;
}

} // namespace quorvel::FirstRunSetupGate
