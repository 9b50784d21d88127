/*
 * Holds a draft beside the last saved text and runs saving, the review notice and the report
 * around them. An edit arms a timer that leads through startSave and runSaves to performSave,
 * which writes to the store. Coroutines that touch the model after a wait first check through a
 * QPointer that it still exists. Saves and notices also remember the generation they began in,
 * which replaceBrief raises, so a late answer about an older brief does not count for the new one.
 */
#include "assistant/HandoffTabModel.h"

#include "assistant/HandoffAction.h"
#include "assistant/HandoffBriefLimit.h"
#include "assistant/HandoffBriefStore.h"
#include "assistant/TuvoAction.h"
#include "assistant/TuvoActionsError.h"
#include "assistant/TuvoActionsService.h"
#include "support/FireAndForget.h"
#include "support/TextRules.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

// The initial brief seeds both the draft and the saved text, so the two start equal; no brief
// starts as an empty text.
HandoffTabModel::HandoffTabModel(QUuid entryId, std::optional<QString> initialBrief, bool isOwner,
                                 HandoffBriefStore &store, HandoffActionsSource &actions, Clock &clock,
                                 Clock::Duration debounce, QObject *parent)
    : QObject(parent)
    , m_entryId(entryId)
    , m_isOwner(isOwner)
    , m_store(store)
    , m_actions(actions)
    , m_clock(clock)
    , m_debounce(debounce)
    , m_draft(initialBrief.value_or(QString()))
    , m_autosave(initialBrief.value_or(QString()), historyLimit)
{
}

HandoffTabModel::~HandoffTabModel() = default;

// A running write counts as pending even if the draft already equals the saved text.
bool HandoffTabModel::hasPendingChanges() const
{
    return m_autosave.isWriting() || m_draft != m_autosave.saved();
}

void HandoffTabModel::edit(const QString &text)
{
    // An editor that writes back the text it was just given changes nothing and starts no timer.
    if (!m_isOwner || text == m_draft)
        return;
    setDraft(text);
    setSaveError(std::nullopt);
    sendReviewedIfNeeded();
    QPointer<HandoffTabModel> self(this);
    // The new timer replaces the one before, so the pause runs from the last edit: with a pause of
    // 2 s, edits at 0 s and 1 s give one save at 3 s.
    m_pendingSave = m_clock.singleShot(m_debounce, [self] {
        if (self)
            self->startSave();
    });
}

void HandoffTabModel::saveNow()
{
    m_pendingSave.reset();
    startSave();
}

void HandoffTabModel::cancelPendingSave()
{
    m_pendingSave.reset();
}

void HandoffTabModel::startSave()
{
    m_pendingSave.reset();
    // The request is only counted here. Each pass of runSaves reads the draft afresh, so a queued
    // pass writes the text as it then stands.
    if (m_saving) {
        ++m_savesQueued;
        return;
    }
    fireAndForget(runSaves(), u"HandoffTabModel"_s);
}

QCoro::Task<> HandoffTabModel::runSaves()
{
    QPointer<HandoffTabModel> self(this);
    m_saving = true;
    // One pass, plus one for each queued request: two requests during the first write make three
    // passes. The model is checked before the count is read, since it can be destroyed during the
    // write.
    do {
        co_await performSave();
        if (!self)
            co_return;
    } while (m_savesQueued > 0 && m_savesQueued-- > 0);
    m_saving = false;
}

QCoro::Task<> HandoffTabModel::performSave()
{
    if (!m_isOwner)
        co_return;
    // A blank brief is never written.
    if (trimmedWhitespaceAndNewlines(m_draft).isEmpty())
        co_return;
    if (HandoffBriefLimit::isOverLimit(m_draft)) {
        // Keeps a repeated attempt on an over-long draft from signalling the same error again.
        if (m_saveError != HandoffBriefLimit::message)
            setSaveError(HandoffBriefLimit::message);
        co_return;
    }
    // A copy, because the draft can change during the write, and what follows must speak of the
    // text that was sent.
    const QString text = m_draft;
    if (!m_autosave.beginSave(text))
        co_return;
    Q_EMIT pendingChangesChanged();

    QPointer<HandoffTabModel> self(this);
    HandoffBriefStore &store = m_store;
    const int generation = m_generation;
    bool succeeded = true;
    try {
        co_await store.saveHandoffBrief(text, m_entryId);
    } catch (...) {
        succeeded = false;
    }
    if (!self)
        co_return;
    const bool current = generation == m_generation;
    // The written text counts as saved only when no outside brief replaced it meanwhile.
    m_autosave.finishSave(text, succeeded && current, m_draft);
    Q_EMIT pendingChangesChanged();
    // The brief was replaced during the write, so neither an error nor a success is reported for
    // the old text.
    if (!current)
        co_return;
    if (!succeeded) {
        setSaveError(saveFailedText);
        co_return;
    }
    // The serial tells equal texts apart: saving A, B and A again gives 1, 2 and 3, so the third
    // save still differs from the first.
    ++m_saveSerial;
    m_lastSaved = SavedBrief{text, m_saveSerial};
    Q_EMIT lastSavedChanged();
    if (m_onSaved)
        m_onSaved(text);
}

// The sent flag is set before the call, so edits made while it runs do not send a second notice;
// sendReviewed clears it on a failure, and a later edit or refresh tries again. With both the
// saved text and the draft blank there is no brief to have looked at.
void HandoffTabModel::sendReviewedIfNeeded()
{
    if (!m_isOwner || m_reviewedSent || m_reviewedOnServer)
        return;
    if (trimmedWhitespaceAndNewlines(m_autosave.saved()).isEmpty() && trimmedWhitespaceAndNewlines(m_draft).isEmpty())
        return;
    m_reviewedSent = true;
    fireAndForget(sendReviewed(), u"HandoffTabModel"_s);
}

QCoro::Task<> HandoffTabModel::sendReviewed()
{
    QPointer<HandoffTabModel> self(this);
    HandoffActionsSource &actions = m_actions;
    const int generation = m_generation;
    std::optional<TuvoActionsErrorKind> refusal;
    bool failed = false;
    try {
        co_await actions.markHandoffReviewed(m_entryId);
    } catch (const TuvoActionsError &error) {
        failed = true;
        refusal = error.kind();
    } catch (...) {
        failed = true;
    }
    // A notice for a brief that has since been replaced says nothing about the new one.
    if (!self || generation != m_generation)
        co_return;
    // notFound: there is no hand-off action to record the review on, so it counts as sent.
    if (!failed || refusal == TuvoActionsErrorKind::notFound)
        m_reviewedOnServer = true;
    else
        m_reviewedSent = false;
}

QCoro::Task<> HandoffTabModel::refreshReport()
{
    if (!m_isOwner)
        co_return;
    QPointer<HandoffTabModel> self(this);
    HandoffActionsSource &source = m_actions;
    QList<TuvoAction> actions;
    try {
        actions = co_await source.fetchActions(m_entryId);
    } catch (...) {
        // A failed fetch leaves the report and the review flag as they were.
        co_return;
    }
    if (!self)
        co_return;
    const std::optional<TuvoAction> latest = HandoffAction::latestDoneHandoff(actions);
    m_report = latest ? HandoffReport::fromAction(*latest) : std::nullopt;
    Q_EMIT reportChanged();
    // Without a finished hand-off the list says nothing about a review, so the flag keeps its
    // value.
    if (latest)
        m_reviewedOnServer = HandoffAction::isReviewedByUser(*latest);
}

QCoro::Task<> HandoffTabModel::refresh(bool sendReviewed)
{
    QPointer<HandoffTabModel> self(this);
    // Goes first because it can learn that the review is already recorded, which makes the notice
    // needless.
    co_await refreshReport();
    if (self && sendReviewed)
        sendReviewedIfNeeded();
}

QCoro::Task<std::optional<HandoffRead>> HandoffTabModel::read()
{
    QPointer<HandoffTabModel> self(this);
    HandoffBriefStore &store = m_store;
    // Taken before the wait, so the second read needs nothing from the model, which can be gone by
    // then.
    const QUuid entryId = m_entryId;
    co_await refreshReport();
    try {
        std::optional<QString> brief = co_await store.loadHandoffBrief(entryId);
        co_return HandoffRead{std::move(brief)};
    } catch (...) {
        co_return std::nullopt;
    }
}

void HandoffTabModel::replaceBrief(const std::optional<QString> &text)
{
    const QString brief = text.value_or(QString());
    m_pendingSave.reset();
    // Work begun at generation 3 finds 4 when it ends and knows that its brief was replaced.
    ++m_generation;
    // Comes before setDraft, whose signals can make a listener ask for pending changes; the other
    // order would compare the new draft with the old saved text.
    m_autosave.markSaved(brief);
    setDraft(brief);
    setSaveError(std::nullopt);
    // The owner has not yet looked at the new brief, so a notice is due again.
    m_reviewedSent = false;
    m_reviewedOnServer = false;
    Q_EMIT pendingChangesChanged();
}

void HandoffTabModel::receiveServerBrief(const std::optional<QString> &text)
{
    const QString brief = text.value_or(QString());
    // The autosave field weighs the incoming text against the draft; any decision but adopt leaves
    // the draft alone.
    if (m_autosave.decideIncoming(brief, m_draft) == AutosaveField<QString>::IncomingDecision::adopt)
        setDraft(brief);
}

void HandoffTabModel::setDraft(const QString &text)
{
    m_draft = text;
    Q_EMIT draftChanged();
    // The draft is one side of the pending comparison, so a new draft can change that answer too.
    Q_EMIT pendingChangesChanged();
}

void HandoffTabModel::setSaveError(std::optional<QString> error)
{
    m_saveError = std::move(error);
    Q_EMIT saveErrorChanged();
}

} // namespace quorvel
