/*
 * Turns the page's entry into a classified failure and the one remedy a user may act on. When the
 * entry or the retrying flag changes, refresh() recomputes the cached failure and emits
 * contentChanged. Headline, reason and remedy come from that cache, while ownership and the
 * retrying flag are read from the page on each call. The strings from action() also gate retry()
 * and requestDelete(), so neither runs unless its button's action is the current one.
 */
#include "MacNoteFailureBlockState.h"

#include "ChatDetailViewModel.h"
#include "PageModelWatch.h"

using namespace Qt::StringLiterals;

namespace quorvel {

MacNoteFailureBlockState::MacNoteFailureBlockState(QObject *parent)
    : QObject(parent)
{
}

QString MacNoteFailureBlockState::action(const EntryFailure::Remedy &remedy, bool canAct)
{
    if (!canAct)
        return {};
    switch (remedy.kind()) {
    case EntryFailure::Remedy::Kind::retry:
        return u"retry"_s;
    case EntryFailure::Remedy::Kind::deleteEntry:
        return u"delete"_s;
    case EntryFailure::Remedy::Kind::none:
        return {};
    }
    // Reached only by a kind outside the listed cases; without a default label, compilers can warn
    // when a new enumerator is not handled here.
    return {};
}

QString MacNoteFailureBlockState::retryTip(const EntryFailure::Remedy &remedy)
{
    if (remedy.kind() != EntryFailure::Remedy::Kind::retry)
        return {};
    return remedy.route() == EntryRetryRoute::transcription ? u"Transcribe the recording again"_s
                                                            : u"Process the note again"_s;
}

QObject *MacNoteFailureBlockState::pageObject() const
{
    return m_page.data();
}

void MacNoteFailureBlockState::setPageObject(QObject *page)
{
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged, &ChatDetailViewModel::isRetryingChanged},
                   &MacNoteFailureBlockState::refresh))
        return;
    // The failure is recomputed before pageChanged goes out, so its handlers already read the new
    // page's state.
    refresh();
    Q_EMIT pageChanged();
}

void MacNoteFailureBlockState::refresh()
{
    // Without a page the cache is cleared, and the text getters then return empty strings.
    m_failure = m_page ? EntryFailure::forEntry(m_page->entry()) : std::nullopt;
    Q_EMIT contentChanged();
}

bool MacNoteFailureBlockState::canAct() const
{
    return m_page && m_page->isOwner();
}

QString MacNoteFailureBlockState::action() const
{
    return m_failure ? action(m_failure->remedy, canAct()) : QString();
}

QString MacNoteFailureBlockState::retryTip() const
{
    return m_failure ? retryTip(m_failure->remedy) : QString();
}

bool MacNoteFailureBlockState::isRetrying() const
{
    return m_page && m_page->sheets().isRetrying();
}

void MacNoteFailureBlockState::retry()
{
    // A click while a retry runs does nothing (the button is disabled too).
    if (m_page && !isRetrying() && action() == u"retry")
        m_page->retry();
}

void MacNoteFailureBlockState::requestDelete()
{
    if (m_page && action() == u"delete")
        m_page->sheets().setDeleteConfirmShowing(true);
}

} // namespace quorvel
