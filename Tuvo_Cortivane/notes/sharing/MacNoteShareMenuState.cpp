/*
 * Builds the share menu from the page's note, the tab's noun and the tab's copy action, and
 * carries out the chosen entry. The item list and the id list are computed on first read and kept
 * until changed() drops them, so whatever alters an input has to go through changed(). run()
 * receives an id and tests the conditions again for itself, then answers through a signal, the
 * clipboard or the page's sheets.
 */
#include "MacNoteShareMenuState.h"

#include "ChatDetailViewModel.h"
#include "NoteMarkdownExport.h"
#include "NotePasteboard.h"
#include "NoteSharePicker.h"
#include "PageModelWatch.h"

#include "assistant/HandoffEligibility.h"
#include "assistant/HandoffPrompt.h"
#include "notes/NoteDisplay.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A value that is not callable, such as undefined, becomes an empty function. The menu and run()
// test for that to decide whether the action exists.
MacNoteShareMenuState::TextAction scriptAction(const QJSValue &function)
{
    if (!function.isCallable())
        return nullptr;
    return [function]() mutable { return function.call().toString(); };
}

QVariantMap item(const QString &id, const QString &title)
{
    return {{u"id"_s, id}, {u"title"_s, title}};
}

} // namespace

MacNoteShareMenuState::MacNoteShareMenuState(QObject *parent)
    : QObject(parent)
{
}

QObject *MacNoteShareMenuState::pageObject() const
{
    return m_page.data();
}

void MacNoteShareMenuState::setPageObject(QObject *page)
{
    // Registers changed() for entry changes as well, since the title, the prompt test and the
    // exported text depend on the note's current content.
    if (!watchPage(m_page, page, this, {&ChatDetailViewModel::entryChanged}, &MacNoteShareMenuState::changed))
        return;
    Q_EMIT pageChanged();
    changed();
}

void MacNoteShareMenuState::setTabNoun(const QString &noun)
{
    if (m_tabNoun == noun)
        return;
    m_tabNoun = noun;
    changed();
}

void MacNoteShareMenuState::setTabTextScript(const QJSValue &function)
{
    // The script value is kept for reading the property back, while the wrapped function is what
    // the menu uses. There is no equality test, so each assignment rebuilds the menu.
    m_tabTextScript = function;
    m_tabText = scriptAction(function);
    changed();
}

void MacNoteShareMenuState::setCopyTabScript(const QJSValue &function)
{
    m_copyTabScript = function;
    m_copyTab = scriptAction(function);
    changed();
}

void MacNoteShareMenuState::setTabText(TextAction action)
{
    m_tabText = std::move(action);
    changed();
}

void MacNoteShareMenuState::setCopyTab(TextAction action)
{
    m_copyTab = std::move(action);
    changed();
}

void MacNoteShareMenuState::changed()
{
    // Both caches go before the signal, because bindings read the lists again while it is being
    // delivered and would otherwise get the old ones.
    m_items.reset();
    m_itemIds.reset();
    Q_EMIT contentChanged();
}

// The returned reference points into the cache and holds until the next changed(), so callers
// should not keep it across a change.
const QVariantList &MacNoteShareMenuState::items() const
{
    if (m_items)
        return *m_items;
    QList<QVariantList> sections;
    QVariantList first;
    // The copy action decides on both tab rows; without it the menu starts with sharing the whole
    // note.
    if (m_copyTab) {
        first.append(item(u"copyTab"_s, u"Copy "_s + m_tabNoun));
        first.append(item(u"shareTab"_s, u"Share "_s + m_tabNoun + u"…"_s));
    }
    first.append(item(u"shareWholeNote"_s, u"Share Whole Note…"_s));
    sections.append(first);
    if (m_page && HandoffEligibility::canCopyAsPrompt(m_page->entry(), m_page->isOwner()))
        sections.append(QVariantList{item(u"copyPrompt"_s, u"Copy as Prompt"_s)});
    if (m_page && m_page->isOwner())
        sections.append(QVariantList{item(u"shareLink"_s, u"Share via Link…"_s), item(u"invite"_s, u"Invite Someone…"_s)});

    QVariantList &items = m_items.emplace();
    // A divider goes before each section except the first. An owner with a copy action and an
    // eligible note gets copyTab, shareTab, shareWholeNote, divider, copyPrompt, divider,
    // shareLink, invite: eight entries in one flat list.
    for (const QVariantList &section : sections) {
        if (!items.isEmpty())
            items.append(QVariantMap{{u"divider"_s, true}});
        items.append(section);
    }
    return items;
}

const QStringList &MacNoteShareMenuState::itemIds() const
{
    if (m_itemIds)
        return *m_itemIds;
    QStringList &ids = m_itemIds.emplace();
    // Ordinary items have no divider key, and the missing value reads as false, so they contribute
    // their id.
    for (const QVariant &entry : items())
        ids.append(entry.toMap().value(u"divider"_s).toBool() ? u"-"_s : entry.toMap().value(u"id"_s).toString());
    return ids;
}

void MacNoteShareMenuState::run(const QString &id)
{
    if (!m_page)
        return;
    const JournalEntry &entry = m_page->entry();
    const QString fileName = NoteSharePicker::markdownFileName(displayTitle(entry));
    // Each branch pairs the id with its condition, so an id whose condition no longer holds, or an
    // unknown one, does nothing.
    if (id == u"copyTab" && m_copyTab) {
        Q_EMIT toast(m_copyTab());
    } else if (id == u"shareTab" && m_copyTab && m_tabText) {
        Q_EMIT shareRequested(m_tabText(), fileName);
    } else if (id == u"shareWholeNote") {
        Q_EMIT shareRequested(noteMarkdownExport(entry), fileName);
    } else if (id == u"copyPrompt" && HandoffEligibility::canCopyAsPrompt(entry, m_page->isOwner())) {
        NotePasteboard::copyPlainText(HandoffPrompt::notePrompt(entry));
        Q_EMIT toast(u"Prompt copied"_s);
    } else if (id == u"shareLink" && m_page->isOwner()) {
        m_page->sheets().setActiveActionSheet(ChatDetailActionSheet::shareLink);
    } else if (id == u"invite" && m_page->isOwner()) {
        m_page->sheets().setActiveActionSheet(ChatDetailActionSheet::shareCollaborator);
    }
}

} // namespace quorvel
