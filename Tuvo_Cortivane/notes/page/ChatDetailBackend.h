#pragma once

#include "editing/EditMadeOver.h"
#include "notes/ArtifactKind.h"
#include "notes/ChatMessage.h"
#include "notes/JournalEntry.h"
#include "people/EntryCollaborator.h"
#include "planning/Project.h"
#include "sharing/PublicShareService.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class EntryActionService;

// The app-wide services a note page reaches besides its own editing services, one function each so a
// demo or a test can stand in for any of them. A function left empty is the shared instance's.
struct ChatDetailBackend
{
    std::function<QCoro::Task<QList<Project>>()> fetchProjects;
    std::function<QCoro::Task<std::optional<JournalEntry>>(QUuid)> fetchEntryIfPresent;
    std::function<QCoro::Task<std::optional<PublicShareService::ShareLinkInfo>>(QUuid)> currentShare;
    // Never throws: an empty list when the read failed.
    std::function<QCoro::Task<QList<EntryCollaborator>>(QUuid)> entryCollaborators;
    // The note's whole chat history as the server has it after the answer.
    std::function<QCoro::Task<QList<ChatMessage>>(QUuid, QString)> chat;
    std::function<QCoro::Task<>(QUuid, std::optional<QUuid>)> assignProject;
    // Note id and folder id as lower-case text; none takes the note out of its folder.
    std::function<QCoro::Task<>(QString, std::optional<QString>)> moveEntryToTheme;

    // Extras: over the page's EntryActionService unless given.
    std::function<QCoro::Task<EntryArtifactWrite>(ArtifactKind, QUuid, bool)> generate;
    std::function<QCoro::Task<EntryArtifactWrite>(QUuid, QString, bool)> translate;
    // With a version: an owed draft's resend, written only over it (EntryActionService::save).
    std::function<QCoro::Task<>(EntryArtifactWrite, QUuid, std::optional<EditMadeOver>)> saveArtifact;
    std::function<QCoro::Task<>(ArtifactKind, JournalEntry)> removeArtifact;

    // Fills every empty function: the shared instances, and `actions` (resolved on each call) for extras.
    void fillFromApp(std::function<EntryActionService &()> actions);
};

} // namespace quorvel
