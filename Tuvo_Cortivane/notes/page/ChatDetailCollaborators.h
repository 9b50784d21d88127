#pragma once

#include "ChatDetailBackend.h"

#include "notes/MacNotePlayer.h"
#include "sharing/SharedEntry.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class AccountDraftStore;
class Clock;
class EntryActionService;
class EntryEditService;
class EntryManualEditService;
class MacEntryActionsModel;
class MacExtrasInFlight;
class NotificationCenter;
class OwedEdits;

// What a note page's model is made over. The four services of the note page come first, in their order;
// anything absent is the app's shared instance (the strip model and the player are made on first use, for
// the note's id). Tests and demonstrations give their own.
struct ChatDetailCollaborators
{
    EntryManualEditService *manualEdits = nullptr;
    EntryActionService *actions = nullptr;
    EntryEditService *edits = nullptr;
    MacEntryActionsModel *tuvoActions = nullptr;

    Clock *clock = nullptr;
    NotificationCenter *notifications = nullptr;
    MacExtrasInFlight *extrasInFlight = nullptr;
    // The edits the backend has not taken, kept past the page; none: the app's.
    OwedEdits *owedEdits = nullptr;
    // Where the composer keeps its unsent text; none: the app's composer drafts.
    AccountDraftStore *composerDrafts = nullptr;
    // The signed-in user's id; none: the shared gateway's.
    std::function<std::optional<QUuid>()> currentUserId = nullptr;
    // The notes shared with the user; none: the shared collaboration service's.
    std::function<QList<SharedEntry>()> sharedWithMe = nullptr;
    std::optional<MacNotePlayer::Collaborators> player = std::nullopt;
    // Functions left empty: the shared services (extras over `actions`).
    ChatDetailBackend backend;
};

} // namespace quorvel
