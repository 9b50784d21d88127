#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <chrono>
#include <optional>

namespace quorvel {

// Whether the first-run wizard opens for the signed-in user, moving an older device-wide completion flag
// to the per-user list of accounts that completed it.
namespace FirstRunSetupGate {

inline const QString completedKey = QStringLiteral("mac.firstRun.completed.v1");
inline const QString completedUserIDsKey = QStringLiteral("mac.firstRun.completedUserIDs.v1");
// An account older than this, where the device-wide flag is set, is taken to be the one that completed it.
inline constexpr std::chrono::seconds adoptionWindow{1800};

struct Decision
{
    bool showWizard = false;
    // When present, the caller records this lower-cased id as having completed the wizard.
    std::optional<QString> adoptUserID;

    friend bool operator==(const Decision &, const Decision &) = default;
};

Decision decide(const std::optional<QUuid> &userID, const std::optional<QDateTime> &accountCreatedAt, const QDateTime &now,
                bool legacyCompleted, const QStringList &completedUserIDs);
// The list to store once this user completed the wizard: every entry lower-cased, the user appended once.
QStringList addingCompletion(const QUuid &userID, const QStringList &completedUserIDs);

} // namespace FirstRunSetupGate

} // namespace quorvel
