#pragma once

#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

class Preferences;

// Per user: whether the guide towards the first voice note is pending, was dismissed, or led to recording.
// Armed at most once; a resolved guide never comes back.
namespace FirstVoiceNoteGuideProgress {

enum class Resolution { dismissed, recordSelected };

void arm(Preferences &preferences, const std::optional<QUuid> &userID, bool eligible);
bool isPending(const Preferences &preferences, const std::optional<QUuid> &userID);
inline bool shouldShow(const Preferences &preferences, const std::optional<QUuid> &userID)
{
    return isPending(preferences, userID);
}
void resolve(Preferences &preferences, Resolution resolution, const std::optional<QUuid> &userID);

} // namespace FirstVoiceNoteGuideProgress

} // namespace quorvel
