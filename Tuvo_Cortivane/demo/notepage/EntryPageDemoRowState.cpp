/*
 * Lets QML bind to a page model's title and origin symbol. Both are computed from the current
 * entry on each read, and contentChanged tells bindings to read again.
 */
#include "EntryPageDemoRowState.h"

#include "ChatDetailViewModel.h"
#include "PageModelWatch.h"

#include "notes/EntrySourceType.h"
#include "notes/NoteDisplay.h"

namespace quorvel {

EntryPageDemoRowState::EntryPageDemoRowState(QObject *parent)
    : QObject(parent)
{
}

QObject *EntryPageDemoRowState::pageObject() const
{
    return m_page.data();
}

void EntryPageDemoRowState::setPageObject(QObject *page)
{
    // When watchPage returns false, neither signal is sent.
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged}, &EntryPageDemoRowState::contentChanged))
        return;
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

QString EntryPageDemoRowState::displayTitle() const
{
    // The QPointer turns null when the page is destroyed, and the title is then empty.
    return m_page ? quorvel::displayTitle(m_page->entry()) : QString();
}

QString EntryPageDemoRowState::originSymbol() const
{
    // The row names the source type alone, without a link's provider.
    return m_page ? symbolName(m_page->entry().sourceType) : QString();
}

} // namespace quorvel
