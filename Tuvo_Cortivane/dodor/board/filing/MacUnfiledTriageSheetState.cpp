/*
 * Turns the state of one filing model into the texts, states and card maps a sheet shows, and
 * passes the sheet's actions back to that model. Nothing is cached: the getters read the model
 * afresh, and its change signal is forwarded as the one notification for them all. Single-card
 * actions arrive as a note id, which is looked up among the suggestions still visible; loads and
 * filings are coroutines started without waiting for their result. A second small class grades a
 * confidence number into a word and a colour.
 */
#include "MacUnfiledTriageSheetState.h"

#include "UnfiledFilingViewModel.h"

#include "boards/BoardService.h"
#include "support/FireAndForget.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

MacUnfiledTriageSheetState::MacUnfiledTriageSheetState(QObject *parent)
    : MacUnfiledTriageSheetState(UnfiledFilingViewModel::overBoards(BoardService::shared()), parent)
{
}

// `model` must not be null, since the body uses it at once.
MacUnfiledTriageSheetState::MacUnfiledTriageSheetState(UnfiledFilingViewModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    // Parenting ties the model's life to this object, so `m_model` stays valid for every getter
    // and needs no delete here.
    m_model->setParent(this);
    connect(m_model, &UnfiledFilingViewModel::stateChanged, this, &MacUnfiledTriageSheetState::changed);
}

MacUnfiledTriageSheetState::~MacUnfiledTriageSheetState() = default;

QString MacUnfiledTriageSheetState::subtitle() const
{
    if (m_model->isLoading())
        return {};
    const qsizetype visible = m_model->visibleSuggestions().size();
    const int filed = m_model->filedCount();
    // Skipped cards leave the visible count without entering the filed count. From 12 cards, none
    // handled gives "12 suggested from your unfiled pile"; one filed and two skipped gives "1 note
    // filed · 9 left".
    if (filed == 0)
        return visible == 0 ? QString() : QString::number(visible) + u" suggested from your unfiled pile"_s;
    return QString::number(filed) + (filed == 1 ? u" note"_s : u" notes"_s) + u" filed · "_s + QString::number(visible)
         + u" left"_s;
}

QString MacUnfiledTriageSheetState::contentState() const
{
    if (m_model->isLoading())
        return u"loading"_s;
    // Tested before the list because a failed reload keeps the earlier suggestions: the error then
    // takes their place. Loading comes first of all, and the model starts out loading, so a new
    // sheet does not flash "finished".
    if (m_model->loadError())
        return u"error"_s;
    if (!m_model->visibleSuggestions().isEmpty())
        return u"list"_s;
    return u"finished"_s;
}

QString MacUnfiledTriageSheetState::loadError() const
{
    return m_model->loadErrorText();
}

QString MacUnfiledTriageSheetState::filingError() const
{
    return m_model->filingErrorText();
}

QVariantList MacUnfiledTriageSheetState::cards() const
{
    QVariantList cards;
    // `filingID()` is an optional; when no filing runs it is empty and equals no id, so every card
    // gets `isFiling` false.
    for (const UnfiledEntrySuggestion &suggestion : m_model->visibleSuggestions())
        cards.append(QVariantMap{{u"entryId"_s, suggestion.entry_id},
                                 {u"entryTitle"_s, suggestion.entry_title},
                                 {u"projectName"_s, suggestion.project_name},
                                 {u"reason"_s, suggestion.reason},
                                 {u"confidence"_s, suggestion.confidence},
                                 {u"isFiling"_s, m_model->filingID() == suggestion.entry_id}});
    return cards;
}

QString MacUnfiledTriageSheetState::unmatchedNote() const
{
    const qint64 unmatched = m_model->unmatchedCount();
    return unmatched > 0 ? QString::number(unmatched) + u" more had no clear home and weren't guessed at."_s : QString();
}

QString MacUnfiledTriageSheetState::finishedSymbol() const
{
    return finishedInBrand() ? u"checkmark.circle"_s : u"tray"_s;
}

bool MacUnfiledTriageSheetState::finishedInBrand() const
{
    return m_model->filedCount() >= 1;
}

QString MacUnfiledTriageSheetState::finishedTitle() const
{
    if (m_model->filedCount() >= 1)
        return u"That's the batch"_s;
    // `suggestions()` still holds handled notes. With nothing filed and no card left visible, a
    // non-empty batch means every card was skipped, while an empty one means the load brought no
    // suggestion at all.
    if (!m_model->suggestions().isEmpty())
        return u"All suggestions reviewed"_s;
    return u"Nothing confident enough to suggest"_s;
}

QString MacUnfiledTriageSheetState::finishedMessage() const
{
    const qint64 unmatched = m_model->unmatchedCount();
    if (m_model->filedCount() >= 1) {
        if (unmatched >= 1)
            return QString::number(unmatched) + u" more had no clear home. Reopen to score the next batch."_s;
        return u"Reopen to score the next batch."_s;
    }
    if (!m_model->suggestions().isEmpty())
        return u"Skipped records remain unfiled. Reopen when you\u2019re ready to review them again."_s;
    // With nothing filed and an empty batch, the unmatched count tells two cases apart: 3 gives "3
    // unfiled notes don't clearly belong…", 0 means the pile is empty.
    if (unmatched >= 1)
        return QString::number(unmatched) + u" unfiled "_s + (unmatched == 1 ? u"note doesn't"_s : u"notes don't"_s)
             + u" clearly belong to any project you've created. Creating a project for them is usually the fix."_s;
    return u"Your unfiled pile is empty."_s;
}

bool MacUnfiledTriageSheetState::showsFooter() const
{
    return !m_model->isLoading() && !m_model->visibleSuggestions().isEmpty();
}

QString MacUnfiledTriageSheetState::fileAllLabel() const
{
    if (m_model->isFilingAll())
        return u"Filing…"_s;
    return u"File all "_s + QString::number(m_model->visibleSuggestions().size()) + u" suggestions"_s;
}

bool MacUnfiledTriageSheetState::isFilingAll() const
{
    return m_model->isFilingAll();
}

bool MacUnfiledTriageSheetState::isBusy() const
{
    return m_model->isBusy();
}

void MacUnfiledTriageSheetState::appear()
{
    // The model's `load()` returns at once while a filing is running, so neither this nor
    // `retry()` can swap the batch under it.
    fireAndForget(m_model->load(), u"UnfiledTriage"_s);
}

void MacUnfiledTriageSheetState::retry()
{
    fireAndForget(m_model->load(), u"UnfiledTriage"_s);
}

void MacUnfiledTriageSheetState::fileAll()
{
    fireAndForget(m_model->fileAll(), u"UnfiledTriage"_s);
}

void MacUnfiledTriageSheetState::file(const QString &entryId)
{
    // An id that was already filed or skipped is no longer visible, so a late click on its card
    // finds no match and does nothing.
    for (const UnfiledEntrySuggestion &suggestion : m_model->visibleSuggestions()) {
        if (suggestion.entry_id == entryId) {
            fireAndForget(m_model->file(suggestion), u"UnfiledTriage"_s);
            return;
        }
    }
}

void MacUnfiledTriageSheetState::skip(const QString &entryId)
{
    for (const UnfiledEntrySuggestion &suggestion : m_model->visibleSuggestions()) {
        if (suggestion.entry_id == entryId) {
            m_model->skip(suggestion);
            return;
        }
    }
}

void MacUnfiledTriageSheetState::finish()
{
    if (m_finished)
        return;
    // Set before the signal goes out, so a handler that calls `finish()` again cannot make it fire
    // twice. It is also set when nothing was filed.
    m_finished = true;
    if (m_model->filedCount() > 0)
        Q_EMIT filed();
}

MacSuggestionCardState::MacSuggestionCardState(QObject *parent)
    : QObject(parent)
{
}

QString MacSuggestionCardState::confidenceWord(double confidence)
{
    // Lower bounds are inclusive and tested from the top: 0.85 is "confident", 0.84 and 0.7 are
    // "likely", 0.69 is "maybe". `confidenceColor` uses the same bounds, so keep the two in step.
    if (confidence >= 0.85)
        return u"confident"_s;
    if (confidence >= 0.7)
        return u"likely"_s;
    return u"maybe"_s;
}

QString MacSuggestionCardState::confidenceColor(double confidence)
{
    if (confidence >= 0.85)
        return u"green"_s;
    if (confidence >= 0.7)
        return u"brand"_s;
    return u"orange"_s;
}

void MacSuggestionCardState::setConfidence(double confidence)
{
    m_confidence = confidence;
    Q_EMIT changed();
}

} // namespace quorvel
