/*
 * Makes and removes a note's generated extras through the backend and brings the outcome to the
 * pages that show the note. The public calls check the rights, stop a pending autosave, change the
 * page at once and start a coroutine that holds the page until the backend answers. The note's id
 * is fixed before the wait and the pages are looked up by it afterwards, since another page may
 * show the note by then. What is being made, and failures still to be shown, are kept in the
 * page's in-flight object.
 */
#include "ChatDetailExtras.h"

#include "ChatDetailViewModel.h"

#include "MacEntryActionsModel.h"
#include "MacExtrasInFlight.h"

#include "assistant/HandoffEligibility.h"
#include "editing/EntryArtifacts.h"
#include "notes/NoteDisplay.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool isSettled(ProcessingStatus status)
{
    return !isInProgress(status) && status != ProcessingStatus::failed;
}

// `error` must hold an exception, as rethrowing a null pointer is undefined. Rethrowing gets at
// the type: a std::exception is worded by `errorMessage`, while anything else falls through to the
// general sentence.
QString failureSentence(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &known) {
        return EntryArtifacts::errorMessage(known);
    } catch (...) {
    }
    return u"Something went wrong. Please try again."_s;
}

// The strip of a page whose user owns the note reloads to show the brief's hand-off action.
void reloadOwnersStrip(ChatDetailViewModel *page)
{
    MacEntryActionsModel *strip = page->tuvoActionsIfMade();
    if (strip && strip->isOwner())
        strip->controller().scheduleReload();
}

} // namespace

ChatDetailExtras::ChatDetailExtras(ChatDetailViewModel &page)
    : m_page(page)
{
}

void ChatDetailExtras::setExtraToConfirm(std::optional<ChatDetailExtraConfirmation> confirmation)
{
    m_extraToConfirm = confirmation;
    Q_EMIT m_page.extraToConfirmChanged();
}

bool ChatDetailExtras::isOwnedAndSettled() const
{
    return m_page.isOwner() && isSettled(m_page.entry().processingStatus);
}

bool ChatDetailExtras::canAddText() const
{
    return isOwnedAndSettled() && m_page.canEdit() && m_page.entry().sourceType != EntrySourceType::meeting
           && !isTextWithoutSummary(m_page.entry());
}

QList<ArtifactKind> ChatDetailExtras::availableExtras() const
{
    const bool handoffAllowed = HandoffEligibility::canOfferBrief(m_page.entry(), m_page.isOwner());
    QList<ArtifactKind> kinds = EntryArtifacts::offerableKinds(m_page.entry(), handoffAllowed);
    const QList<ArtifactKind> making = m_page.extrasInFlight();
    // `offerableKinds` is given the note but not the work under way, so kinds being made are taken
    // out here.
    kinds.removeIf([&making](ArtifactKind kind) { return making.contains(kind); });
    return kinds;
}

bool ChatDetailExtras::isMakingExtra(ArtifactKind kind) const
{
    return m_page.extrasInFlight().contains(kind);
}

void ChatDetailExtras::generateExtra(ArtifactKind kind)
{
    if (!isOwnedAndSettled() || isMakingExtra(kind))
        return;
    // Read before the work starts: it is passed to the backend, and in `runExtraGeneration` it
    // decides whether a failure leaves an old text in place or a tab to move away from.
    const bool regenerate = hasArtifact(m_page.entry(), kind);
    // A pending draft is not written while the extra is being made.
    m_page.m_extraDrafts.cancelArtifactAutosave(kind);
    if (kind == ArtifactKind::listen)
        unloadAudioSummary();
    m_page.m_extrasInFlight.startMaking(kind, m_page.entry().id);
    m_page.setSelectedTab(MacNoteTab::artifact(kind));
    fireAndForget(runExtraGeneration(kind, m_page.entry().id, regenerate), u"ChatDetailVM"_s);
}

QCoro::Task<> ChatDetailExtras::runExtraGeneration(ArtifactKind kind, QUuid entryId, bool regenerate)
{
    // Held until the end: the result reaches whichever page of the note is live then.
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    // After the try exactly one of the two is set. Keeping the exception lets the failure path go
    // on to `finishMaking` like the other one.
    std::optional<EntryArtifactWrite> made;
    std::exception_ptr failure;
    try {
        QCoro::Task<EntryArtifactWrite> making = m_page.m_backend.generate(kind, entryId, regenerate);
        made = co_await std::move(making);
    } catch (...) {
        failure = std::current_exception();
    }
    if (made) {
        ChatDetailViewModel *live = applyArtifactWriteToLivePages(*made, entryId);
        m_page.announceEntriesChanged();
        if (kind == ArtifactKind::handoff) {
            for (ChatDetailViewModel *page : livePages(entryId)) {
                reloadOwnersStrip(page);
                // Forced, because the kind counts as being made until `finishMaking` below and an
                // unforced request would return for that reason.
                if (page->selectedTab() == MacNoteTab::artifact(ArtifactKind::handoff))
                    page->handoff().requestHandoffReview(true);
            }
        }
        if (live)
            live->sheets().showPageToast(extraReadyToast(kind));
    } else {
        if (regenerate) {
            // The old text stays; an edit waiting to be written is written after all.
            if (m_page.m_extraDrafts.artifactDrafts().count(kind) > 0)
                m_page.m_extraDrafts.scheduleArtifactAutosave(kind);
        } else {
            // A first make that failed leaves nothing behind the tab, so pages still on it go back
            // to the summary; a page on another tab stays there.
            for (ChatDetailViewModel *page : livePages(entryId)) {
                if (page->selectedTab() == MacNoteTab::artifact(kind))
                    page->setSelectedTab(MacNoteTab::summary());
            }
        }
        reportExtraFailure(failure, u"make the "_s + phrase(kind), entryId);
    }
    // Reached on both paths. Without it the kind would go on counting as being made, and
    // `generateExtra` would turn down each new request for it.
    m_page.m_extrasInFlight.finishMaking(kind, entryId);
}

void ChatDetailExtras::requestRegenerate(ArtifactKind kind)
{
    // A draft counts before the saved text, even when blank: with "Hello" saved and a draft of two
    // spaces, the trimmed text is empty and the extra is made again without a question.
    const QString text = m_page.m_extraDrafts.artifactText(kind);
    if (kind == ArtifactKind::listen || trimmedWhitespaceAndNewlines(text).isEmpty()) {
        generateExtra(kind);
        return;
    }
    setExtraToConfirm(ChatDetailExtraConfirmation::regenerate(kind));
}

void ChatDetailExtras::removeExtra(ArtifactKind kind)
{
    if (!isOwnedAndSettled())
        return;
    // Copied before the local removal below, since the backend call and `putBackRemovedArtifact`
    // both need the entry that still has the extra.
    const JournalEntry previous = m_page.entry();
    // A save firing later could write the removed text back.
    m_page.m_extraDrafts.cancelArtifactAutosave(kind);
    if (kind == ArtifactKind::listen)
        unloadAudioSummary();
    // The extra leaves the page before the backend has answered; `runExtraRemoval` brings it back
    // on failure.
    m_page.m_extraDrafts.setArtifactLocally(kind, std::nullopt);
    if (m_page.selectedTab() == MacNoteTab::artifact(kind))
        m_page.setSelectedTab(MacNoteTab::summary());
    fireAndForget(runExtraRemoval(kind, previous.id, previous), u"ChatDetailVM"_s);
}

QCoro::Task<> ChatDetailExtras::runExtraRemoval(ArtifactKind kind, QUuid entryId, JournalEntry previous)
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    std::exception_ptr failure;
    try {
        QCoro::Task<> removing = m_page.m_backend.removeArtifact(kind, previous);
        co_await std::move(removing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        m_page.announceEntriesChanged();
        if (kind == ArtifactKind::handoff) {
            for (ChatDetailViewModel *page : livePages(entryId))
                reloadOwnersStrip(page);
        }
        if (auto *live = dynamic_cast<ChatDetailViewModel *>(m_page.m_extrasInFlight.livePage(entryId)))
            live->sheets().showPageToast(extraRemovedToast(kind));
        co_return;
    }
    // Nothing half done: the extra comes back on every open page of the note that has not made a new one
    // of its kind meanwhile.
    for (ChatDetailViewModel *page : livePages(entryId))
        page->extraDrafts().putBackRemovedArtifact(kind, previous);
    m_page.announceEntriesChanged();
    reportExtraFailure(failure, u"remove the "_s + phrase(kind), entryId);
}

void ChatDetailExtras::pageDidAppear()
{
    if (const std::optional<QString> failure = m_page.m_extrasInFlight.registerPage(&m_page))
        m_page.setTopBanner(*failure);
    // Moves to an extra under way only from the summary, so another selected tab stays. With
    // several under way, the last of the list is taken.
    const QList<ArtifactKind> making = m_page.extrasInFlight();
    if (m_page.selectedTab() == MacNoteTab::summary() && !making.isEmpty())
        m_page.setSelectedTab(MacNoteTab::artifact(making.last()));
}

void ChatDetailExtras::unloadAudioSummary()
{
    // Only a player that exists can hold the audio summary; the recording is left alone.
    MacNotePlayer *player = m_page.m_player;
    if (!player || !player->source() || player->source()->kind != MacNotePlayer::Source::Kind::audioSummary)
        return;
    player->unload();
    player->setPresented(false);
}

// Gives no page, one or two, and never the same page twice, so callers can loop without applying a
// change two times. It is empty when this page shows another note and no live page is found for
// `entryId`.
QList<ChatDetailViewModel *> ChatDetailExtras::livePages(const QUuid &entryId)
{
    QList<ChatDetailViewModel *> pages;
    if (m_page.entry().id == entryId)
        pages.append(&m_page);
    auto *live = dynamic_cast<ChatDetailViewModel *>(m_page.m_extrasInFlight.livePage(entryId));
    if (live && live != &m_page)
        pages.append(live);
    return pages;
}

// Returns the note's live page, which may be null or another than this one; the caller shows the
// toast there.
ChatDetailViewModel *ChatDetailExtras::applyArtifactWriteToLivePages(const EntryArtifactWrite &write,
                                                                    const QUuid &entryId)
{
    for (ChatDetailViewModel *page : livePages(entryId)) {
        // The write goes into a copy of each page's own entry, so what else that page holds is
        // kept. Recording the text as saved further down drops the draft, so older words are not
        // saved over the new ones; an audio summary matches none of those branches.
        JournalEntry changed = page->entry();
        applyArtifactWrite(changed, write, page->m_clock);
        page->setEntry(std::move(changed));
        page->m_serverCopies.recordLanded(write);
        if (const auto *linkedIn = std::get_if<EntryArtifactWrite::LinkedIn>(&write.value))
            page->extraDrafts().recordArtifactSaved(ArtifactKind::linkedIn, linkedIn->text);
        else if (const auto *email = std::get_if<EntryArtifactWrite::Email>(&write.value))
            page->extraDrafts().recordArtifactSaved(ArtifactKind::email, email->text);
        else if (const auto *handoff = std::get_if<EntryArtifactWrite::Handoff>(&write.value))
            page->extraDrafts().recordArtifactSaved(ArtifactKind::handoff, handoff->text);
    }
    return dynamic_cast<ChatDetailViewModel *>(m_page.m_extrasInFlight.livePage(entryId));
}

void ChatDetailExtras::reportExtraFailure(const std::exception_ptr &error, const QString &phrase, const QUuid &entryId)
{
    // For an unknown exception during a removal this reads "Couldn't remove the ", the kind's
    // phrase, then ". Something went wrong. Please try again."
    m_page.m_extrasInFlight.reportFailure(entryId, u"Couldn't "_s + phrase + u". "_s + failureSentence(error));
}

QString ChatDetailExtras::extraReadyToast(ArtifactKind kind)
{
    // With no default case, a compiler can point out a kind added later. The kinds that only break
    // share the wording built from `label`.
    switch (kind) {
    case ArtifactKind::listen:
        return u"Audio summary saved"_s;
    case ArtifactKind::handoff:
        return u"Brief ready for your AI"_s;
    case ArtifactKind::linkedIn:
    case ArtifactKind::email:
        break;
    }
    return label(kind) + u" saved"_s;
}

QString ChatDetailExtras::extraRemovedToast(ArtifactKind kind)
{
    if (kind == ArtifactKind::listen)
        return u"Audio summary removed"_s;
    return label(kind) + u" removed"_s;
}

} // namespace quorvel
