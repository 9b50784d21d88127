/*
 * Turns the hand-off brief into a prompt the owner can copy or open in Claude Code, and keeps the
 * brief in step with the note's hand-off actions. Opening first waits for the brief to be saved,
 * then opens a link built from the note's id, or copies the prompt if the link does not open. Each
 * new list of actions is compared with the statuses of the last one: a hand-off that turned undone
 * removes the brief, and one that newly became done fetches it when the page has none.
 */
#include "ChatDetailHandoff.h"

#include "ChatDetailViewModel.h"
#include "MacEntryActionsModel.h"
#include "NotePasteboard.h"
#include "SafeLinkOpener.h"

#include "assistant/HandoffAction.h"
#include "assistant/HandoffBriefStore.h"
#include "assistant/HandoffPrompt.h"
#include "MacTuvoActionsBackend.h"
#include "assistant/TuvoActionsError.h"
#include "editing/EntryArtifacts.h"
#include "gateway/SupabaseService.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"

#include <QtCore/QCoreApplication>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString handoffTag = QStringLiteral("ChatDetailVM");
constexpr Clock::Duration handoffSavePoll = 50ms;

bool isNotFound(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TuvoActionsError &actions) {
        return actions.kind() == TuvoActionsErrorKind::notFound;
    } catch (...) {
    }
    return false;
}

} // namespace

ChatDetailHandoff::ChatDetailHandoff(ChatDetailViewModel &page)
    : copyPlainText([](const QString &text) { NotePasteboard::copyPlainText(text); })
    // Links the app builds itself (the Claude Code link); links from content go through `open`.
    , openExternalURL([](const QUrl &url) { return SafeLinkOpener::shared().openAppLink(url, SafeLinkOpener::NotOpened::callerSays); })
    , fetchHandoffBrief([](QUuid entryId) {
        // One store serves all pages; it is built at the first fetch, not with each page.
        static SupabaseHandoffBriefStore store(SupabaseService::shared(), Clock::system());
        return store.loadHandoffBrief(entryId);
    })
    , m_page(page)
{
}

ChatDetailHandoff::~ChatDetailHandoff()
{
    // The connection is tied to the page while its lambda captures this object, so it has to end
    // here; a later signal would otherwise reach a destroyed object.
    QObject::disconnect(m_handoffWatch);
}

// Takes the text as shown, unsaved draft included. A brief of nothing but whitespace gives no
// prompt, and the callers then do nothing.
std::optional<QString> ChatDetailHandoff::handoffPrompt() const
{
    const QString brief = m_page.extraDrafts().artifactText(ArtifactKind::handoff);
    if (trimmedWhitespaceAndNewlines(brief).isEmpty())
        return std::nullopt;
    return HandoffPrompt::compose(brief, m_page.entry().id);
}

void ChatDetailHandoff::copyHandoffPrompt()
{
    if (!m_page.isOwner())
        return;
    const std::optional<QString> prompt = handoffPrompt();
    if (!prompt)
        return;
    if (copyPlainText)
        copyPlainText(*prompt);
    m_page.sheets().showPageToast(u"Prompt copied"_s);
}

QStringList &ChatDetailHandoff::launchArguments()
{
    static std::optional<QStringList> arguments;
    // The arguments can be read only once the application object exists. Until then callers get
    // the empty list and nothing is stored, so a later call still picks up the real ones.
    if (!arguments && QCoreApplication::instance())
        arguments = QCoreApplication::arguments();
    static QStringList beforeTheApp;
    return arguments ? *arguments : beforeTheApp;
}

void ChatDetailHandoff::openHandoffInClaudeCode()
{
    if (!m_page.isOwner() || !handoffPrompt())
        return;
    // The link names the hand-off only; the agent fetches the brief itself.
    const QUrl link = HandoffPrompt::openURL(m_page.entry().id);
    // The wait below writes a pending brief itself.
    m_page.extraDrafts().cancelArtifactAutosave(ArtifactKind::handoff);
    fireAndForget(runOpenInClaudeCode(link), handoffTag);
}

QCoro::Task<> ChatDetailHandoff::runOpenInClaudeCode(QUrl link)
{
    // Held for the wait (at most handoffSaveWait): the command the user gave completes.
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    QCoro::Task<bool> waiting = waitForHandoffSave();
    const bool saved = co_await std::move(waiting);
    if (!saved) {
        if (!m_page.sheets().topBanner() || m_page.sheets().topBanner()->isEmpty())
            m_page.setTopBanner(ChatDetailExtraDrafts::saveFailureBanner(ArtifactKind::handoff));
        co_return;
    }
    // Composed again after the wait: the text may have been changed or emptied meanwhile, and the
    // prompt copied below must be the current one.
    const std::optional<QString> prompt = handoffPrompt();
    if (!prompt)
        co_return;
    if (openExternalURL(link)) {
        m_page.sheets().showPageToast(u"Opened in Claude Code"_s);
        co_return;
    }
    copyPlainText(*prompt);
    m_page.sheets().showPageToast(u"Couldn't open Claude Code. The prompt is copied instead."_s);
}

// Flushes the draft until it counts as saved, or gives up. While another write is running, the
// loop only polls every 50 ms. The deadline is looked at after the saved check, so a brief already
// saved returns true at once.
QCoro::Task<bool> ChatDetailHandoff::waitForHandoffSave()
{
    const std::shared_ptr<ChatDetailViewModel> keep = m_page.shared_from_this();
    ChatDetailViewModel &page = m_page;
    Clock &clock = page.m_clock;
    const AutosaveField<QString> &field = *page.extraDrafts().artifactAutosave(ArtifactKind::handoff);
    const QDateTime deadline = clock.now().addMSecs(handoffSaveWait.count());
    for (;;) {
        if (!field.isWriting()) {
            if (page.extraDrafts().isArtifactSaved(ArtifactKind::handoff))
                co_return true;
            // Tells a failed write from one overtaken by typing. If "A" is being written while the
            // user types "B", the text is unsaved but differs from `before`, so the loop goes
            // round and can write "B"; if it is still "A" and no write runs, the save has failed.
            const QString before = page.extraDrafts().artifactAutosaveValue(ArtifactKind::handoff);
            QCoro::Task<> flushing = page.extraDrafts().flushArtifactAutosave(ArtifactKind::handoff);
            co_await std::move(flushing);
            if (page.extraDrafts().isArtifactSaved(ArtifactKind::handoff))
                co_return true;
            // The write failed and nothing changed: waiting longer cannot help.
            if (!field.isWriting() && page.extraDrafts().artifactAutosaveValue(ArtifactKind::handoff) == before)
                co_return false;
        }
        if (clock.now() >= deadline)
            co_return false;
        QCoro::Task<> pausing = clock.sleep(handoffSavePoll);
        co_await std::move(pausing);
    }
}

void ChatDetailHandoff::requestHandoffReview(bool force)
{
    // A headless snapshot run only looks: the owner has not seen anything.
    if (launchArguments().contains(u"--snapshot"_s))
        return;
    if (!m_page.isOwner() || !hasArtifact(m_page.entry(), ArtifactKind::handoff))
        return;
    // An unforced request stops when one was made already, when a brief is being made, or when the
    // latest done hand-off is marked as reviewed. A forced one skips all three checks.
    if (!force) {
        if (m_handoffReviewRequested || m_page.extras().isMakingExtra(ArtifactKind::handoff))
            return;
        MacEntryActionsModel *strip = m_page.tuvoActionsIfMade();
        const QList<TuvoAction> actions = strip ? strip->actions() : QList<TuvoAction>{};
        const std::optional<TuvoAction> latest = HandoffAction::latestDoneHandoff(actions);
        if (latest && HandoffAction::isReviewedByUser(*latest))
            return;
    }
    // Set before the call starts, so repeated unforced requests during the wait send nothing more;
    // `runHandoffReview` clears it after a failure worth another try.
    m_handoffReviewRequested = true;
    fireAndForget(runHandoffReview(m_page.entry().id), handoffTag);
}

QCoro::Task<> ChatDetailHandoff::runHandoffReview(QUuid entryId)
{
    // Holds the page weakly: the backend belongs to the app, the page is looked up again afterwards.
    const std::weak_ptr<ChatDetailViewModel> self = m_page.weak_from_this();
    MacTuvoActionsBackend &backend = m_page.tuvoActions().backend();
    std::exception_ptr failure;
    try {
        QCoro::Task<> marking = backend.markHandoffReviewed(entryId);
        co_await std::move(marking);
    } catch (...) {
        failure = std::current_exception();
    }
    const std::shared_ptr<ChatDetailViewModel> page = self.lock();
    // Not found: there is no hand-off to record the review on; asking again would not help.
    if (failure && page && !isNotFound(failure))
        page->handoff().m_handoffReviewRequested = false;
}

void ChatDetailHandoff::observeHandoffActions(const QList<TuvoAction> &actions)
{
    QHash<QUuid, TuvoActionStatus> statuses;
    for (const TuvoAction &action : actions) {
        if (action.kind == TuvoActionKind::handoffAI)
            statuses.insert(action.id, action.status);
    }
    // The new statuses replace the stored ones before anything is acted on. A hand-off missing
    // from this list is forgotten and counts as unseen if it comes back.
    const QHash<QUuid, TuvoActionStatus> old = std::exchange(m_handoffStatuses, statuses);

    if (hasArtifact(m_page.entry(), ArtifactKind::handoff)) {
        for (auto status = statuses.cbegin(); status != statuses.cend(); ++status) {
            const auto before = old.constFind(status.key());
            // Seen for the first time as undone is no transition.
            if (status.value() != TuvoActionStatus::undone || before == old.cend() || before.value() == TuvoActionStatus::undone)
                continue;
            m_page.extraDrafts().cancelArtifactAutosave(ArtifactKind::handoff);
            m_page.extraDrafts().setArtifactLocally(ArtifactKind::handoff, std::nullopt);
            if (m_page.selectedTab() == MacNoteTab::artifact(ArtifactKind::handoff))
                m_page.setSelectedTab(MacNoteTab::summary());
            m_page.announceEntriesChanged();
            // Ends the pass, so the brief just removed is not fetched again at once on account of
            // another done hand-off.
            return;
        }
    }

    const std::optional<TuvoAction> latest = HandoffAction::latestDoneHandoff(actions);
    // An unseen id reads as undone, so a hand-off already done in the first list goes on to the
    // fetch. Done in both lists returns here, which keeps each update from fetching again.
    if (!latest || old.value(latest->id, TuvoActionStatus::undone) == TuvoActionStatus::done)
        return;
    fetchLateBrief(*latest);
}

void ChatDetailHandoff::fetchLateBrief(const TuvoAction &action)
{
    // A draft blocks the fetch even when it is empty, since only its key is looked for; a late
    // brief must not cover what the user typed.
    if (!m_page.isOwner() || hasArtifact(m_page.entry(), ArtifactKind::handoff)
        || m_page.extras().isMakingExtra(ArtifactKind::handoff)
        || m_page.extraDrafts().artifactDrafts().count(ArtifactKind::handoff) > 0)
        return;
    fireAndForget(runLateBriefFetch(m_page.entry().id, action.id), handoffTag);
}

// A missing or blank brief is no failure: the hand-off stays recorded as done, so further lists
// showing it done do not fetch again.
QCoro::Task<> ChatDetailHandoff::runLateBriefFetch(QUuid entryId, QUuid actionId)
{
    const std::weak_ptr<ChatDetailViewModel> self = m_page.weak_from_this();
    // Copied into the coroutine's own frame, because the page is held weakly and its member may be
    // gone before the fetch ends.
    const FetchHandoffBrief fetch = fetchHandoffBrief;
    std::optional<QString> brief;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<QString>> fetching = fetch(entryId);
        brief = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    const std::shared_ptr<ChatDetailViewModel> page = self.lock();
    if (!page)
        co_return;
    if (failure) {
        // The next list of actions counts the done hand-off as new and fetches again.
        page->handoff().m_handoffStatuses.remove(actionId);
        co_return;
    }
    if (brief && !trimmedWhitespaceAndNewlines(*brief).isEmpty())
        page->handoff().applyLateBrief(*brief);
}

void ChatDetailHandoff::applyLateBrief(const QString &brief)
{
    // Checked again: the page may have got a brief of its own meanwhile.
    if (hasArtifact(m_page.entry(), ArtifactKind::handoff) || m_page.extras().isMakingExtra(ArtifactKind::handoff)
        || m_page.extraDrafts().artifactDrafts().count(ArtifactKind::handoff) > 0)
        return;
    JournalEntry changed = m_page.entry();
    applyArtifactWrite(changed, EntryArtifactWrite::handoff(brief), m_page.m_clock);
    m_page.setEntry(std::move(changed));
    // Recorded as saved, so nothing writes it back.
    m_page.extraDrafts().markArtifactSaved(ArtifactKind::handoff, brief);
    m_page.announceEntriesChanged();
}

void ChatDetailHandoff::watchHandoffActions()
{
    MacEntryActionsModel *strip = m_page.tuvoActionsIfMade();
    // Can be called repeatedly: without a strip it does nothing, and once connected it does not
    // connect a second time.
    if (!strip || m_handoffWatch)
        return;
    // Delivered on the event loop, after the strip model finished its change.
    m_handoffWatch = QObject::connect(
        strip, &MacEntryActionsModel::actionsChanged, &m_page, [this, strip] { observeHandoffActions(strip->actions()); },
        Qt::QueuedConnection);
    // The signal tells of later changes only, so the actions the strip already has are gone
    // through here.
    observeHandoffActions(strip->actions());
}

} // namespace quorvel
