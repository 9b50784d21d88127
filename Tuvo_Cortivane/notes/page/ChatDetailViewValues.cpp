// What the note page derives from its model, the notes list, the task store and the meeting model.
#include "ChatDetailViewState.h"

#include "notes/ProcessingStall.h"

#include "ChatDetailViewModel.h"
#include "ChatsViewModel.h"
#include "notes/EntrySourceType.h"

#include "tasks/ActionItemProposal.h"
#include "notes/EntryFailure.h"
#include "notes/EntryReference.h"
#include "notes/JournalEntry.h"
#include "notes/JournalTask.h"
#include "notes/NoteDisplay.h"
#include "sharing/NoteClipboardFormat.h"
#include "tasks/TaskStore.h"

namespace quorvel {

namespace {

// Missing text and whitespace-only text both come back as an empty string, so the caller needs a
// single isEmpty() test.
QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

} // namespace

// Nullopt means there is nothing to play, which is also what keeps showsPlayButton() false. A
// meeting asks its own model first.
std::optional<MacNotePlayer::Source> ChatDetailViewState::recordingSource() const
{
    if (!m_vm)
        return std::nullopt;
    const JournalEntry &entry = m_vm->entry();
    if (entry.sourceType == EntrySourceType::meeting) {
        // A meeting whose model offers no recording falls through to the audio URL on the entry,
        // like any other note.
        if (std::optional<MacNotePlayer::Source> meetingSource = m_meeting->recordingSource())
            return meetingSource;
    }
    // A blank URL counts as no recording. Trimming serves only this test; the source below
    // receives the URL exactly as stored.
    if (!entry.audioURL || entry.audioURL->trimmed().isEmpty())
        return std::nullopt;
    return MacNotePlayer::Source{*entry.audioURL, MacNotePlayer::Source::Kind::recording, entry.audioDuration};
}

// True only when three things hold together: the entry has a failure, its content is just a
// placeholder, and its summary is blank. Any real content or summary makes it false although the
// failure remains, so hasFailure() can be true while this is false.
bool ChatDetailViewState::isFailedWithoutContent() const
{
    if (!m_vm)
        return false;
    const JournalEntry &entry = m_vm->entry();
    if (!EntryFailure::forEntry(entry) || !hasPlaceholderContent(entry))
        return false;
    // A live summary wins as soon as it is set, even if blank. With a live summary of " " and an
    // AI summary of "Plan", the blank one is tested and the AI one is not consulted.
    const std::optional<QString> &summary = entry.liveSummary ? entry.liveSummary : entry.aiSummary;
    return trimmedOrEmpty(summary).isEmpty();
}

std::optional<MacLinkedNote> ChatDetailViewState::linkedNote(const EntryReference &reference) const
{
    if (!m_vm)
        return std::nullopt;
    // A reference can point either way, so the far end is whichever id is not this note. With note
    // A open, A to C gives C and B to A gives B.
    const QUuid other = reference.sourceEntryId == m_vm->entry().id ? reference.targetEntryId : reference.sourceEntryId;
    // The notes list is searched first, so a listed note is taken from there. The model's
    // referenced entries serve as fallback for a note the list does not hold, or when there is no
    // list.
    if (m_chats) {
        const QList<JournalEntry> listedEntries = m_chats->entries();
        for (const JournalEntry &listed : listedEntries) {
            if (listed.id == other)
                return MacLinkedNote{reference.id, listed};
        }
    }
    const auto known = m_vm->links().referencedEntries().constFind(other);
    if (known != m_vm->links().referencedEntries().cend())
        return MacLinkedNote{reference.id, *known};
    return std::nullopt;
}

// Keeps the order of the references but drops those whose other note is found in neither place, so
// the result can be shorter than the reference list.
QList<MacLinkedNote> ChatDetailViewState::linkedNotes() const
{
    QList<MacLinkedNote> linked;
    if (!m_vm)
        return linked;
    for (const EntryReference &reference : m_vm->links().entryReferences()) {
        if (std::optional<MacLinkedNote> note = linkedNote(reference))
            linked.append(std::move(*note));
    }
    return linked;
}

// A task without an entry id belongs to no note, and without a model no task matches.
bool ChatDetailViewState::isNoteTask(const JournalTask &task) const
{
    return m_vm && task.entryId && *task.entryId == m_vm->entry().id;
}

// Filters the whole task store on every call and keeps completed tasks too; tabBadge() leaves
// those out itself.
QList<JournalTask> ChatDetailViewState::noteTasks() const
{
    QList<JournalTask> tasks;
    for (const JournalTask &task : taskStore().tasks()) {
        if (isNoteTask(task))
            tasks.append(task);
    }
    return tasks;
}

QList<MacNoteTab> ChatDetailViewState::tabs() const
{
    return m_vm ? MacNoteTab::tabs(m_vm->entry(), m_vm->extrasInFlight()) : QList<MacNoteTab>{};
}

std::optional<int> ChatDetailViewState::tabBadge(const MacNoteTab &tab) const
{
    if (!m_vm || tab.tab != MacNoteTab::Case::tasks)
        return std::nullopt;
    // Meetings count what their own model reports as pending. Other notes count open tasks: three
    // tasks with one completed give 2. With none open the badge value is 0, not nullopt, which is
    // reserved for other tabs and a missing model.
    if (isMeeting())
        return m_meeting->pendingCount();
    const QList<JournalTask> tasks = noteTasks();
    return int(std::count_if(tasks.cbegin(), tasks.cend(), [](const JournalTask &task) { return !task.isCompleted; }));
}

// Works on its own copy of the entry, so the model's entry stays as it was. A draft replaces the
// stored text even when the draft is empty, because presence in the map decides. The listen kind
// changes no field.
JournalEntry ChatDetailViewState::withDrafts(JournalEntry entry, const std::map<ArtifactKind, QString> &drafts)
{
    for (const auto &[kind, draft] : drafts) {
        switch (kind) {
        case ArtifactKind::linkedIn:
            entry.linkedInPost = draft;
            break;
        case ArtifactKind::email:
            entry.emailDraft = draft;
            break;
        case ArtifactKind::handoff:
            entry.handoffBrief = draft;
            break;
        case ArtifactKind::listen:
            break;
        }
    }
    return entry;
}

std::optional<MacNoteTab::CopyAction> ChatDetailViewState::visibleTabCopyAction() const
{
    if (!m_vm)
        return std::nullopt;
    // Worked out on the first call and then returned from m_copyAction until that is emptied.
    // Whatever changes the tab, drafts, tasks or meeting data must empty it, or the earlier answer
    // stays.
    if (!m_copyAction)
        m_copyAction = visibleTabCopyAction(*m_vm, noteTasks(), m_meeting->metadata(), m_meeting->proposals());
    return *m_copyAction;
}

// Takes all its inputs as arguments and touches no cache, so the result depends only on what is
// passed in.
std::optional<MacNoteTab::CopyAction>
ChatDetailViewState::visibleTabCopyAction(const ChatDetailViewModel &page, const QList<JournalTask> &tasks,
                                          const std::optional<MeetingMetadata> &meeting,
                                          const QList<ActionItemProposal> &proposals)
{
    const MacNoteTab &tab = page.selectedTab();
    // While the selected extra is still being made there is nothing to copy, even if the entry
    // holds an earlier text. Other tabs are not held back by work in progress.
    if (tab.tab == MacNoteTab::Case::artifact && page.extrasInFlight().contains(tab.kind))
        return std::nullopt;
    // Drafts are laid over the entry first, so copying yields the text as edited on the page.
    return MacNoteTab::copyAction(tab, withDrafts(page.entry(), page.extraDrafts().artifactDrafts()), page.translation().summaryLanguage(), tasks,
                                  meeting, proposals);
}

// The three written extras return their text alone, without a title. The other tabs return the
// title, a blank line and the body.
QString ChatDetailViewState::selectedTabText() const
{
    if (!m_vm)
        return {};
    // A page without tabs is read as the summary, whatever tab the model has selected.
    const MacNoteTab tab = hasTabs() ? m_vm->selectedTab() : MacNoteTab::summary();
    const JournalEntry entry = withDrafts(m_vm->entry(), m_vm->extraDrafts().artifactDrafts());
    QString body;
    switch (tab.tab) {
    case MacNoteTab::Case::artifact:
        switch (tab.kind) {
        case ArtifactKind::linkedIn:
            return entry.linkedInPost.value_or(QString());
        case ArtifactKind::email:
            return entry.emailDraft.value_or(QString());
        case ArtifactKind::handoff:
            return entry.handoffBrief.value_or(QString());
        // No text is set for this kind, so the body stays empty and the result is the title alone.
        case ArtifactKind::listen:
            break;
        }
        break;
    case MacNoteTab::Case::summary:
        if (auto copy = MacNoteTab::summaryCopyText(entry, m_vm->translation().summaryLanguage())) {
            // Text that originates from the note is used unchanged; other summary text goes
            // through the clipboard format and its plain form is taken.
            body = copy->second == SummaryCopyOrigin::note ? copy->first : NoteClipboardFormat::items(copy->first).plain;
        }
        break;
    case MacNoteTab::Case::tasks:
        body = MacNoteTab::tasksCopyText(entry, noteTasks(), m_meeting->proposals());
        break;
    case MacNoteTab::Case::source:
        body = MacNoteTab::sourceCopyText(entry, m_meeting->metadata());
        break;
    }
    QStringList parts;
    const QString title = quorvel::displayTitle(entry);
    if (!title.isEmpty())
        parts.append(title);
    if (!body.isEmpty())
        parts.append(body);
    // The separator appears only between two present parts. "Trip" and "Pack" give "Trip", a blank
    // line, "Pack"; with either one missing, the other stands alone without stray blank lines.
    return parts.join(QStringLiteral("\n\n"));
}

// A recognised link provider decides the symbol before the source type does; an entry without one
// gets the symbol of its source type.
QString ChatDetailViewState::originSymbol(const JournalEntry &entry)
{
    if (const std::optional<LinkProvider> provider = entry.linkProvider()) {
        switch (*provider) {
        case LinkProvider::youtube:
            return QStringLiteral("play.rectangle.fill");
        case LinkProvider::instagram:
            return QStringLiteral("camera.fill");
        case LinkProvider::tiktok:
            return QStringLiteral("music.note");
        case LinkProvider::x:
            return QStringLiteral("at");
        case LinkProvider::facebook:
            return QStringLiteral("person.2.fill");
        case LinkProvider::vimeo:
            return QStringLiteral("play.rectangle");
        case LinkProvider::web:
            return QStringLiteral("globe");
        }
    }
    return symbolName(entry.sourceType);
}

QString ChatDetailViewState::extraNoun(ArtifactKind kind)
{
    switch (kind) {
    case ArtifactKind::linkedIn:
        return QStringLiteral("LinkedIn post");
    case ArtifactKind::email:
        return QStringLiteral("email draft");
    case ArtifactKind::listen:
        return QStringLiteral("audio summary");
    case ArtifactKind::handoff:
        return QStringLiteral("hand-off brief");
    }
    return {};
}

QString ChatDetailViewState::extraConfirmationTitle(const std::optional<ChatDetailExtraConfirmation> &pending)
{
    if (!pending)
        return {};
    // Every action other than remove is worded as a regeneration. Remove with the email kind gives
    // "Remove the email draft?".
    const bool removes = pending->action == ChatDetailExtraConfirmation::Action::remove;
    return (removes ? QStringLiteral("Remove the ") : QStringLiteral("Regenerate the ")) + extraNoun(pending->kind)
           + QLatin1Char('?');
}

QString ChatDetailViewState::extraConfirmationMessage(const std::optional<ChatDetailExtraConfirmation> &pending)
{
    if (!pending)
        return {};
    // Tested before the kind, because the removal sentence is the same for every kind.
    if (pending->action == ChatDetailExtraConfirmation::Action::remove)
        return QStringLiteral("It will be removed from this note on all your devices.");
    switch (pending->kind) {
    case ArtifactKind::email:
        return QStringLiteral("Your edits to this email will be replaced.");
    case ArtifactKind::handoff:
        return QStringLiteral("Your edits to this brief will be replaced.");
    case ArtifactKind::linkedIn:
    case ArtifactKind::listen:
        break;
    }
    return QStringLiteral("Your edits to this post will be replaced.");
}

bool ChatDetailViewState::isMeeting() const
{
    return m_vm && m_vm->entry().sourceType == EntrySourceType::meeting;
}

bool ChatDetailViewState::isProcessing() const
{
    return m_vm && isInProgress(m_vm->entry().processingStatus);
}

// Depends on the clock as well as the entry, so the answer can change while the note itself does
// not.
bool ChatDetailViewState::isProcessingStalled() const
{
    return m_vm && ProcessingStall::isStalled(m_vm->entry(), m_clock.now());
}

QString ChatDetailViewState::stallText() const
{
    // A true result also proves that m_vm is set, which the dereference in this branch relies on.
    return isProcessingStalled() ? ProcessingStall::headline() + u' ' + ProcessingStall::remedyFromItsPage(m_vm->entry())
                                 : QString();
}

bool ChatDetailViewState::hasFailure() const
{
    return m_vm && EntryFailure::forEntry(m_vm->entry()).has_value();
}

// Tests the processing status for failure rather than hasFailure(), which asks EntryFailure
// instead.
bool ChatDetailViewState::showsComposer() const
{
    return m_vm && m_vm->isOwner() && !isProcessing() && m_vm->entry().processingStatus != ProcessingStatus::failed;
}

bool ChatDetailViewState::showsPlayButton() const
{
    return m_vm && recordingSource() && !m_vm->player().isPresented();
}

bool ChatDetailViewState::showsProjectMenu() const
{
    return m_vm && !m_vm->sharedEntry();
}

// Needs canEdit(), whereas titlePlaceholder() asks canEditBody(), so the two can differ for the
// same note.
bool ChatDetailViewState::titleEditable() const
{
    return m_vm && !isProcessing() && m_vm->canEdit();
}

QString ChatDetailViewState::titlePlaceholder() const
{
    if (!m_vm)
        return {};
    return m_vm->canEditBody() ? QStringLiteral("Untitled") : quorvel::displayTitle(m_vm->entry());
}

QString ChatDetailViewState::displayTitle() const
{
    return m_vm ? quorvel::displayTitle(m_vm->entry()) : QString();
}

QString ChatDetailViewState::originSymbol() const
{
    return m_vm ? originSymbol(m_vm->entry()) : QString();
}

QString ChatDetailViewState::tabNoun() const
{
    if (!m_vm || !hasTabs())
        return QStringLiteral("Note");
    const MacNoteTab &tab = m_vm->selectedTab();
    // Handled before the general titles so that this tab reads "Post" here.
    if (tab == MacNoteTab::artifact(ArtifactKind::linkedIn))
        return QStringLiteral("Post");
    return MacNoteTab::title(tab, m_vm->entry());
}

// Each extra has its own key through its kind. Unlike selectedTabText(), this does not fall back
// to the summary when the page has no tabs.
QString ChatDetailViewState::selectedTabKey() const
{
    if (!m_vm)
        return {};
    const MacNoteTab &tab = m_vm->selectedTab();
    switch (tab.tab) {
    case MacNoteTab::Case::artifact:
        return toString(tab.kind);
    case MacNoteTab::Case::summary:
        return QStringLiteral("summary");
    case MacNoteTab::Case::tasks:
        return QStringLiteral("tasks");
    case MacNoteTab::Case::source:
        return QStringLiteral("source");
    }
    return {};
}

QString ChatDetailViewState::rawContent() const
{
    return m_vm ? m_vm->entry().rawContent : QString();
}

QStringList ChatDetailViewState::followUpTexts() const
{
    return m_vm ? m_vm->followUpTexts() : QStringList();
}

bool ChatDetailViewState::extraConfirmationShown() const
{
    return m_vm && m_vm->extras().extraToConfirm().has_value();
}

// Clearing the question also turns extraConfirmationShown() false and empties the title and
// message, since all of them read it anew on each call.
void ChatDetailViewState::setExtraConfirmationShown(bool shown)
{
    // Only a dismissal acts; the model's question is what opens the alert.
    if (!shown && m_vm)
        m_vm->extras().setExtraToConfirm(std::nullopt);
}

bool ChatDetailViewState::extraConfirmationRemoves() const
{
    if (!m_vm)
        return false;
    const std::optional<ChatDetailExtraConfirmation> &pending = m_vm->extras().extraToConfirm();
    return pending && pending->action == ChatDetailExtraConfirmation::Action::remove;
}

QString ChatDetailViewState::extraConfirmationTitle() const
{
    return m_vm ? extraConfirmationTitle(m_vm->extras().extraToConfirm()) : QString();
}

QString ChatDetailViewState::extraConfirmationMessage() const
{
    return m_vm ? extraConfirmationMessage(m_vm->extras().extraToConfirm()) : QString();
}

} // namespace quorvel
