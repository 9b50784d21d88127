/*
 * Pure decisions about a dictation whose sending failed: keep maps the error to how long the audio
 * stays, and accountChange and offersRetry then work from whether it awaits a sign-in.
 */
#include "dictation/RetainedDictation.h"

#include "dictation/DictationError.h"

namespace quorvel::RetainedDictation {

Keep keep(const DictationError &error)
{
    switch (error.kind()) {
    case DictationErrorKind::server:
    case DictationErrorKind::fileTooLarge:
    case DictationErrorKind::network: return Keep::forRetry;
    case DictationErrorKind::notAuthenticated: return Keep::untilSignedIn;
    case DictationErrorKind::other: return Keep::nothing;
    }
    return Keep::nothing;
}

AccountChange accountChange(const std::optional<QUuid> &owner, const std::optional<QUuid> &currentUser, bool awaitsSignIn)
{
    if (!currentUser)
        return awaitsSignIn ? AccountChange::keep : AccountChange::discard;
    // A dictation without a known owner is discarded too. For owner A, user B gives discard, while
    // A gives offerRetry if it awaited the sign-in and keep otherwise.
    if (!owner || *owner != currentUser)
        return AccountChange::discard;
    return awaitsSignIn ? AccountChange::offerRetry : AccountChange::keep;
}

bool offersRetry(bool awaitsSignIn)
{
    return !awaitsSignIn;
}

} // namespace quorvel::RetainedDictation
