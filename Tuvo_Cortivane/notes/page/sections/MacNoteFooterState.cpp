/*
 * Builds the tag line and the list of linked notes from the page, and acts on a link by its
 * position in that list. Nothing is cached: changes to the entry, its references or the referenced
 * entries emit contentChanged, and the getters read the page again. Opening a link posts a request
 * on a notification centre, while removing one goes to the page's link model.
 */
#include "MacNoteFooterState.h"

#include "PageModelWatch.h"

#include "ChatDetailViewModel.h"
#include "EntryOpenRequest.h"
#include "MainWindowRequests.h"

#include "notes/NoteDisplay.h"
#include "support/NotificationCenter.h"

namespace quorvel {

MacNoteFooterState::MacNoteFooterState(QObject *parent)
    : QObject(parent)
{
}

QObject *MacNoteFooterState::pageObject() const
{
    return m_page.data();
}

void MacNoteFooterState::setPageObject(QObject *page)
{
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged,
                                        &ChatDetailViewModel::entryReferencesChanged,
                                        &ChatDetailViewModel::referencedEntriesChanged},
                    &MacNoteFooterState::contentChanged))
        return;
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

QString MacNoteFooterState::tagsLine(const QStringList &tags)
{
    QStringList marked;
    for (const QString &tag : tags)
        marked.append(QLatin1Char('#') + tag);
    return marked.join(QStringLiteral("  "));
}

QString MacNoteFooterState::tagsLine() const
{
    return m_page ? tagsLine(m_page->entry().tags) : QString();
}

QList<MacLinkedNote> MacNoteFooterState::linked() const
{
    return m_page ? m_page->links().linkedNotes() : QList<MacLinkedNote>{};
}

QVariantList MacNoteFooterState::linksList() const
{
    // Rows keep the order of linked(), because open() and removeLink() take a row's index and look
    // it up in that same list.
    QVariantList list;
    for (const MacLinkedNote &link : linked())
        list.append(QVariantMap{{QStringLiteral("title"), displayTitle(link.note)},
                                {QStringLiteral("referenceId"), link.referenceId.toString(QUuid::WithoutBraces)}});
    return list;
}

bool MacNoteFooterState::isEmpty() const
{
    // No page counts as empty; otherwise both the tags and the links must be missing.
    return !m_page || (m_page->entry().tags.isEmpty() && linked().isEmpty());
}

bool MacNoteFooterState::canRemoveLinks() const
{
    return m_page && m_page->isOwner();
}

void MacNoteFooterState::open(int index)
{
    // The list is fetched once, so the bounds check and the lookup use the same copy. An index
    // outside it, including -1 or any index on an empty list, is ignored.
    const QList<MacLinkedNote> links = linked();
    if (index < 0 || index >= links.size())
        return;
    NotificationCenter &center = m_notifications ? *m_notifications : NotificationCenter::shared();
    center.post(MainWindowRequests::openEntry, nullptr,
                MainWindowRequests::withPayload(QVariant::fromValue(EntryOpenRequest{links.at(index).note.id, std::nullopt})));
}

void MacNoteFooterState::removeLink(int index)
{
    const QList<MacLinkedNote> links = linked();
    // Ownership is checked again at the call, so a stray call from the view cannot remove a link
    // for someone who is not the owner.
    if (!canRemoveLinks() || index < 0 || index >= links.size())
        return;
    m_page->links().removeLink(links.at(index));
}

} // namespace quorvel
