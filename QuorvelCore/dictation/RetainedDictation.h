#pragma once

#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

class DictationError;

// What becomes of a dictation that failed to reach the backend: whether its audio is kept, and what a
// change of the signed-in account does to a kept one. A kept dictation never crosses accounts.
namespace RetainedDictation {

enum class Keep { nothing, forRetry, untilSignedIn };
enum class AccountChange { keep, discard, offerRetry };

Keep keep(const DictationError &error);
// `currentUser` none: signed out, which keeps only a dictation that waits for its owner's sign-in.
AccountChange accountChange(const std::optional<QUuid> &owner, const std::optional<QUuid> &currentUser, bool awaitsSignIn);
// Whether the HUD offers Retry for a kept dictation.
bool offersRetry(bool awaitsSignIn);

} // namespace RetainedDictation

} // namespace quorvel
