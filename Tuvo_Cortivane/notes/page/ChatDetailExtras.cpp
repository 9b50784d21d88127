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

bool ChatDetailViewModel::isOwnedAndSettled() const
{
    return isOwner() && isSettled(m_entry.processingStatus);
}

bool ChatDetailViewModel::canAddText() const
{
    return isOwnedAndSettled() && canEdit() && m_entry.sourceType != EntrySourceType::meeting
           && !isTextWithoutSummary(m_entry);
}

QList<ArtifactKind> ChatDetailViewModel::availableExtras() const
{
    const bool handoffAllowed = HandoffEligibility::canOfferBrief(m_entry, isOwner());
    QList<ArtifactKind> kinds = EntryArtifacts::offerableKinds(m_entry, handoffAllowed);
    const QList<ArtifactKind> making = extrasInFlight();
    kinds.removeIf([&making](ArtifactKind kind) { return making.contains(kind); });
    return kinds;
}

bool ChatDetailViewModel::isMakingExtra(ArtifactKind kind) const
{
    return extrasInFlight().contains(kind);
}

void ChatDetailViewModel::generateExtra(ArtifactKind kind)
{
    if (!isOwnedAndSettled() || isMakingExtra(kind))
        return;
    const bool regenerate = hasArtifact(m_entry, kind);
    // A pending draft is not written while the extra is being made.
    m_extraDrafts.cancelArtifactAutosave(kind);
    if (kind == ArtifactKind::listen)
        unloadAudioSummary();
    m_extrasInFlight.startMaking(kind, m_entry.id);
    setSelectedTab(MacNoteTab::artifact(kind));
    fireAndForget(runExtraGeneration(kind, m_entry.id, regenerate), u"ChatDetailVM"_s);
}

QCoro::Task<> ChatDetailViewModel::runExtraGeneration(ArtifactKind kind, QUuid entryId, bool regenerate)
{
    // Held until the end: the result reaches whichever page of the note is live then.
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    std::optional<EntryArtifactWrite> made;
    std::exception_ptr failure;
    try {
        QCoro::Task<EntryArtifactWrite> making = m_backend.generate(kind, entryId, regenerate);
        made = co_await std::move(making);
    } catch (...) {
        failure = std::current_exception();
    }
    if (made) {
        ChatDetailViewModel *live = applyArtifactWriteToLivePages(*made, entryId);
        announceEntriesChanged();
        if (kind == ArtifactKind::handoff) {
            for (ChatDetailViewModel *page : livePages(entryId)) {
                reloadOwnersStrip(page);
                if (page->selectedTab() == MacNoteTab::artifact(ArtifactKind::handoff))
                    page->handoff().requestHandoffReview(true);
            }
        }
        if (live)
            live->showPageToast(extraReadyToast(kind));
    } else {
        if (regenerate) {
            // The old text stays; an edit waiting to be written is written after all.
            if (m_extraDrafts.artifactDrafts().count(kind) > 0)
                m_extraDrafts.scheduleArtifactAutosave(kind);
        } else {
            for (ChatDetailViewModel *page : livePages(entryId)) {
                if (page->selectedTab() == MacNoteTab::artifact(kind))
                    page->setSelectedTab(MacNoteTab::summary());
            }
        }
        reportExtraFailure(failure, u"make the "_s + phrase(kind), entryId);
    }
    m_extrasInFlight.finishMaking(kind, entryId);
}

void ChatDetailViewModel::requestRegenerate(ArtifactKind kind)
{
    if (kind == ArtifactKind::listen || trimmedWhitespaceAndNewlines(m_extraDrafts.artifactText(kind)).isEmpty()) {
        generateExtra(kind);
        return;
    }
    setExtraToConfirm(ExtraConfirmation::regenerate(kind));
}

void ChatDetailViewModel::removeExtra(ArtifactKind kind)
{
    if (!isOwnedAndSettled())
        return;
    const JournalEntry previous = m_entry;
    m_extraDrafts.cancelArtifactAutosave(kind);
    if (kind == ArtifactKind::listen)
        unloadAudioSummary();
    m_extraDrafts.setArtifactLocally(kind, std::nullopt);
    if (m_selectedTab == MacNoteTab::artifact(kind))
        setSelectedTab(MacNoteTab::summary());
    fireAndForget(runExtraRemoval(kind, previous.id, previous), u"ChatDetailVM"_s);
}

QCoro::Task<> ChatDetailViewModel::runExtraRemoval(ArtifactKind kind, QUuid entryId, JournalEntry previous)
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    std::exception_ptr failure;
    try {
        QCoro::Task<> removing = m_backend.removeArtifact(kind, previous);
        co_await std::move(removing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        announceEntriesChanged();
        if (kind == ArtifactKind::handoff) {
            for (ChatDetailViewModel *page : livePages(entryId))
                reloadOwnersStrip(page);
        }
        if (auto *live = dynamic_cast<ChatDetailViewModel *>(m_extrasInFlight.livePage(entryId)))
            live->showPageToast(extraRemovedToast(kind));
        co_return;
    }
    // Nothing half done: the extra comes back on every open page of the note.
    for (ChatDetailViewModel *page : livePages(entryId))
        page->extraDrafts().setArtifactLocally(kind, previous);
    announceEntriesChanged();
    reportExtraFailure(failure, u"remove the "_s + phrase(kind), entryId);
}

void ChatDetailViewModel::pageDidAppear()
{
    if (const std::optional<QString> failure = m_extrasInFlight.registerPage(this))
        setTopBanner(*failure);
    const QList<ArtifactKind> making = extrasInFlight();
    if (m_selectedTab == MacNoteTab::summary() && !making.isEmpty())
        setSelectedTab(MacNoteTab::artifact(making.last()));
}

void ChatDetailViewModel::unloadAudioSummary()
{
    // Only a player that exists can hold the audio summary; the recording is left alone.
    if (!m_player || !m_player->source() || m_player->source()->kind != MacNotePlayer::Source::Kind::audioSummary)
        return;
    m_player->unload();
    m_player->setPresented(false);
}

QList<ChatDetailViewModel *> ChatDetailViewModel::livePages(const QUuid &entryId)
{
    QList<ChatDetailViewModel *> pages;
    if (m_entry.id == entryId)
        pages.append(this);
    auto *live = dynamic_cast<ChatDetailViewModel *>(m_extrasInFlight.livePage(entryId));
    if (live && live != this)
        pages.append(live);
    return pages;
}

ChatDetailViewModel *ChatDetailViewModel::applyArtifactWriteToLivePages(const EntryArtifactWrite &write, const QUuid &entryId)
{
    for (ChatDetailViewModel *page : livePages(entryId)) {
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
    return dynamic_cast<ChatDetailViewModel *>(m_extrasInFlight.livePage(entryId));
}

void ChatDetailViewModel::reportExtraFailure(const std::exception_ptr &error, const QString &phrase, const QUuid &entryId)
{
    m_extrasInFlight.reportFailure(entryId, u"Couldn't "_s + phrase + u". "_s + failureSentence(error));
}

QString ChatDetailViewModel::extraReadyToast(ArtifactKind kind)
{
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

QString ChatDetailViewModel::extraRemovedToast(ArtifactKind kind)
{
    if (kind == ArtifactKind::listen)
        return u"Audio summary removed"_s;
    return label(kind) + u" removed"_s;
}

} // namespace quorvel
