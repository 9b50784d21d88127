#include "ChatDetailViewModel.h"

#include "MacEntryActionsModel.h"

#include "assistant/HandoffAction.h"
#include "assistant/HandoffPrompt.h"
#include "MacTuvoActionsBackend.h"
#include "assistant/TuvoActionsError.h"
#include "editing/EntryArtifacts.h"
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

std::optional<QString> ChatDetailViewModel::handoffPrompt() const
{
    const QString brief = artifactText(ArtifactKind::handoff);
    if (trimmedWhitespaceAndNewlines(brief).isEmpty())
        return std::nullopt;
    return HandoffPrompt::compose(brief, m_entry.id);
}

void ChatDetailViewModel::copyHandoffPrompt()
{
    if (!isOwner())
        return;
    const std::optional<QString> prompt = handoffPrompt();
    if (!prompt)
        return;
    if (copyPlainText)
        copyPlainText(*prompt);
    showPageToast(u"Prompt copied"_s);
}

QStringList &ChatDetailViewModel::launchArguments()
{
    static std::optional<QStringList> arguments;
    if (!arguments && QCoreApplication::instance())
        arguments = QCoreApplication::arguments();
    static QStringList beforeTheApp;
    return arguments ? *arguments : beforeTheApp;
}

void ChatDetailViewModel::openHandoffInClaudeCode()
{
    if (!isOwner() || !handoffPrompt())
        return;
    // The link names the hand-off only; the agent fetches the brief itself.
    const QUrl link = HandoffPrompt::openURL(m_entry.id);
    // The wait below writes a pending brief itself.
    cancelArtifactAutosave(ArtifactKind::handoff);
    fireAndForget(runOpenInClaudeCode(link), handoffTag);
}

QCoro::Task<> ChatDetailViewModel::runOpenInClaudeCode(QUrl link)
{
    // Held for the wait (at most handoffSaveWait): the command the user gave completes.
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    QCoro::Task<bool> waiting = waitForHandoffSave();
    const bool saved = co_await std::move(waiting);
    if (!saved) {
        if (!m_topBanner || m_topBanner->isEmpty())
            setTopBanner(saveFailureBanner(ArtifactKind::handoff));
        co_return;
    }
    const std::optional<QString> prompt = handoffPrompt();
    if (!prompt)
        co_return;
    if (openExternalURL(link)) {
        showPageToast(u"Opened in Claude Code"_s);
        co_return;
    }
    copyPlainText(*prompt);
    showPageToast(u"Couldn't open Claude Code. The prompt is copied instead."_s);
}

QCoro::Task<bool> ChatDetailViewModel::waitForHandoffSave()
{
    const std::shared_ptr<ChatDetailViewModel> keep = shared_from_this();
    const AutosaveField<QString> &field = *artifactAutosave(ArtifactKind::handoff);
    const QDateTime deadline = m_clock.now().addMSecs(handoffSaveWait.count());
    for (;;) {
        if (!field.isWriting()) {
            if (isArtifactSaved(ArtifactKind::handoff))
                co_return true;
            const QString before = artifactAutosaveValue(ArtifactKind::handoff);
            QCoro::Task<> flushing = flushArtifactAutosave(ArtifactKind::handoff);
            co_await std::move(flushing);
            if (isArtifactSaved(ArtifactKind::handoff))
                co_return true;
            // The write failed and nothing changed: waiting longer cannot help.
            if (!field.isWriting() && artifactAutosaveValue(ArtifactKind::handoff) == before)
                co_return false;
        }
        if (m_clock.now() >= deadline)
            co_return false;
        QCoro::Task<> pausing = m_clock.sleep(handoffSavePoll);
        co_await std::move(pausing);
    }
}

void ChatDetailViewModel::requestHandoffReview(bool force)
{
    // A headless snapshot run only looks: the owner has not seen anything.
    if (launchArguments().contains(u"--snapshot"_s))
        return;
    if (!isOwner() || !hasArtifact(m_entry, ArtifactKind::handoff))
        return;
    if (!force) {
        if (m_handoffReviewRequested || isMakingExtra(ArtifactKind::handoff))
            return;
        const QList<TuvoAction> actions = m_tuvoActions ? m_tuvoActions->actions() : QList<TuvoAction>{};
        const std::optional<TuvoAction> latest = HandoffAction::latestDoneHandoff(actions);
        if (latest && HandoffAction::isReviewedByUser(*latest))
            return;
    }
    m_handoffReviewRequested = true;
    fireAndForget(runHandoffReview(m_entry.id), handoffTag);
}

QCoro::Task<> ChatDetailViewModel::runHandoffReview(QUuid entryId)
{
    // Holds the page weakly: the backend belongs to the app, the page is looked up again afterwards.
    const std::weak_ptr<ChatDetailViewModel> self = weak_from_this();
    MacTuvoActionsBackend &backend = tuvoActions().backend();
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
        page->m_handoffReviewRequested = false;
}

void ChatDetailViewModel::observeHandoffActions(const QList<TuvoAction> &actions)
{
    QHash<QUuid, TuvoActionStatus> statuses;
    for (const TuvoAction &action : actions) {
        if (action.kind == TuvoActionKind::handoffAI)
            statuses.insert(action.id, action.status);
    }
    const QHash<QUuid, TuvoActionStatus> old = std::exchange(m_handoffStatuses, statuses);

    if (hasArtifact(m_entry, ArtifactKind::handoff)) {
        for (auto status = statuses.cbegin(); status != statuses.cend(); ++status) {
            const auto before = old.constFind(status.key());
            // Seen for the first time as undone is no transition.
            if (status.value() != TuvoActionStatus::undone || before == old.cend() || before.value() == TuvoActionStatus::undone)
                continue;
            cancelArtifactAutosave(ArtifactKind::handoff);
            setArtifactLocally(ArtifactKind::handoff, std::nullopt);
            if (m_selectedTab == MacNoteTab::artifact(ArtifactKind::handoff))
                setSelectedTab(MacNoteTab::summary());
            announceEntriesChanged();
            return;
        }
    }

    const std::optional<TuvoAction> latest = HandoffAction::latestDoneHandoff(actions);
    if (!latest || old.value(latest->id, TuvoActionStatus::undone) == TuvoActionStatus::done)
        return;
    fetchLateBrief(*latest);
}

void ChatDetailViewModel::fetchLateBrief(const TuvoAction &action)
{
    if (!isOwner() || hasArtifact(m_entry, ArtifactKind::handoff) || isMakingExtra(ArtifactKind::handoff)
        || m_artifactDrafts.count(ArtifactKind::handoff) > 0)
        return;
    fireAndForget(runLateBriefFetch(m_entry.id, action.id), handoffTag);
}

QCoro::Task<> ChatDetailViewModel::runLateBriefFetch(QUuid entryId, QUuid actionId)
{
    const std::weak_ptr<ChatDetailViewModel> self = weak_from_this();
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
        page->m_handoffStatuses.remove(actionId);
        co_return;
    }
    if (brief && !trimmedWhitespaceAndNewlines(*brief).isEmpty())
        page->applyLateBrief(*brief);
}

void ChatDetailViewModel::applyLateBrief(const QString &brief)
{
    // Checked again: the page may have got a brief of its own meanwhile.
    if (hasArtifact(m_entry, ArtifactKind::handoff) || isMakingExtra(ArtifactKind::handoff)
        || m_artifactDrafts.count(ArtifactKind::handoff) > 0)
        return;
    JournalEntry changed = m_entry;
    applyArtifactWrite(changed, EntryArtifactWrite::handoff(brief), m_clock);
    setEntry(std::move(changed));
    // Recorded as saved, so nothing writes it back.
    m_artifactAutosaves.at(ArtifactKind::handoff).markSaved(brief);
    ++m_artifactTextGenerations[ArtifactKind::handoff];
    announceEntriesChanged();
}

void ChatDetailViewModel::watchHandoffActions()
{
    if (!m_tuvoActions || m_handoffWatch)
        return;
    // Delivered on the event loop, after the strip model finished its change.
    m_handoffWatch = connect(
        m_tuvoActions, &MacEntryActionsModel::actionsChanged, this,
        [this] { observeHandoffActions(m_tuvoActions->actions()); }, Qt::QueuedConnection);
    observeHandoffActions(m_tuvoActions->actions());
}

} // namespace quorvel
