/*
 * Gives a note page's backend a default for each function left unset, so a page can run on the
 * app's shared services while a demo or test replaces only some of them. The project list and the
 * single-note read build a gateway per call inside a small coroutine; the other defaults forward
 * to a service object. The extras functions find theirs through the resolver passed in, at the
 * moment they run. Filling has to come before the page's first call, since calling an empty
 * std::function throws.
 */
#include "ChatDetailBackend.h"

#include "boards/BoardService.h"
#include "editing/EntryActionService.h"
#include "editing/EntryConversationService.h"
#include "editing/EntryEditService.h"
#include "gateway/SupabaseService.h"
#include "notes/NoteRowGateway.h"
#include "planning/ProjectGateway.h"
#include "sharing/CollaborationService.h"

namespace quorvel {

namespace {

// The gateways are values over the shared service; each lives in its call's frame.
QCoro::Task<QList<Project>> sharedProjects()
{
    ProjectGateway projects(SupabaseService::shared());
    QCoro::Task<QList<Project>> loading = projects.fetchProjects();
    // Awaiting here keeps this frame, and so the gateway, alive until the read ends; handing the
    // task straight back from a plain function would destroy the gateway first.
    co_return co_await std::move(loading);
}

QCoro::Task<std::optional<JournalEntry>> sharedEntryIfPresent(QUuid entryId)
{
    NoteRowGateway notes(SupabaseService::shared());
    QCoro::Task<std::optional<JournalEntry>> loading = notes.fetchEntryIfPresent(entryId);
    co_return co_await std::move(loading);
}

} // namespace

void ChatDetailBackend::fillFromApp(std::function<EntryActionService &()> actions)
{
    // A function already set is kept, so a second fill changes nothing.
    if (!fetchProjects)
        fetchProjects = &sharedProjects;
    if (!fetchEntryIfPresent)
        fetchEntryIfPresent = &sharedEntryIfPresent;
    if (!currentShare)
        currentShare = [](QUuid entryId) { return PublicShareService::shared().currentShare(entryId); };
    if (!entryCollaborators)
        entryCollaborators = [](QUuid entryId) { return CollaborationService::shared().getEntryCollaborators(entryId); };
    if (!chat)
        chat = [](QUuid entryId, QString question) {
            return EntryConversationService::shared().chat(entryId, std::move(question));
        };
    if (!assignProject)
        assignProject = [](QUuid entryId, std::optional<QUuid> projectId) {
            return EntryEditService::shared().assignProject(entryId, projectId);
        };
    if (!moveEntryToTheme)
        moveEntryToTheme = [](QString entryId, std::optional<QString> themeId) {
            return BoardService::shared().moveEntryToTheme(std::move(entryId), std::move(themeId));
        };
    // The resolver is copied into each extras lambda, so whatever it captures must stay valid as
    // long as these functions can be called.
    if (!generate)
        generate = [actions](ArtifactKind kind, QUuid entryId, bool regenerate) {
            return actions().generate(kind, entryId, regenerate);
        };
    if (!translate)
        translate = [actions](QUuid entryId, QString language, bool force) {
            return actions().translate(entryId, std::move(language), force);
        };
    if (!saveArtifact)
        saveArtifact = [actions](EntryArtifactWrite write, QUuid entryId, std::optional<EditMadeOver> over) {
            return actions().save(std::move(write), entryId, std::move(over));
        };
    if (!removeArtifact)
        removeArtifact = [actions](ArtifactKind kind, JournalEntry entry) { return actions().remove(kind, std::move(entry)); };
}

} // namespace quorvel
