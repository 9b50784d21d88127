/*
 * Runs the server-side grouping of themes and areas, fetches single notes for the sheet, and moves
 * the focus centre over the open board. The two regenerations share m_isGenerating, so one
 * excludes the other, and both finish with forced reloads through loadBoard and loadHome. Note
 * fetches run in the background and end in m_presentedEntry, while the focus methods and
 * relatedEntries work on state already in memory.
 */
#include "BoardViewModel.h"

#include "boards/BoardService.h"
#include "gateway/SupabaseService.h"
#include "notes/NoteRowGateway.h"
#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"
#include "support/Logger.h"
#include "support/UuidText.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const Logger &boardOrganiseLog()
{
    static const Logger log(u"MacBoardVM"_s);
    return log;
}

} // namespace

QCoro::Task<> BoardViewModel::regenerateThemesForSelection()
{
    if (!m_selection || !m_selection->isProject())
        co_return;
    // A project selection without an id is the unfiled board, which the callee knows by this word.
    co_await regenerateThemes(m_selection->id.value_or(u"unfiled"_s));
}

QCoro::Task<> BoardViewModel::regenerateThemes(QString projectKey)
{
    if (m_isGenerating)
        co_return;
    // An empty id stands for the unfiled entries, so a malformed key has to stop here; passing it
    // on empty would regroup those instead.
    std::optional<QUuid> projectId;
    if (projectKey != u"unfiled"_s) {
        projectId = parseUuidText(projectKey);
        if (!projectId)
            co_return;
    }
    QPointer<BoardViewModel> self(this);
    // Set before the first wait, so a second call returns at the check above. Each path on which
    // the model survives clears it again.
    m_isGenerating = true;
    announce();

    std::optional<qint64> created;
    QString failure;
    try {
        created = co_await m_boards.generateProjectThemes(projectId);
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    if (!self)
        co_return;
    // Empty only when the request threw. A count of 0 is a success and gets its own sentence: 0
    // reads as not enough entries, 4 as "Organized into 4 categories".
    if (!created) {
        m_statusMessage = u"Couldn't organise these entries right now"_s;
        boardOrganiseLog().warning(u"", u"regenerateThemes failed: "_s + failure);
        m_isGenerating = false;
        announce();
        co_return;
    }
    m_statusMessage = *created < 1 ? u"Not enough entries to group yet"_s
                                   : u"Organized into "_s + QString::number(*created) + u" categories"_s;
    announce();
    // The loads catch a failed request themselves, so a failed reload still reaches the end, where
    // the flag is cleared. loadBoard takes the scope by value, so a selection change during the
    // wait does not alter it.
    if (m_selection) {
        co_await loadBoard(*m_selection, true);
        if (!self)
            co_return;
    }
    co_await loadHome(true);
    if (!self)
        co_return;
    m_isGenerating = false;
    announce();
}

QCoro::Task<> BoardViewModel::regenerateAreas()
{
    if (m_isGenerating)
        co_return;
    QPointer<BoardViewModel> self(this);
    m_isGenerating = true;
    announce();

    std::optional<qint64> created;
    QString failure;
    try {
        created = co_await m_boards.generateThemeAreas();
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    if (!self)
        co_return;
    if (!created) {
        m_statusMessage = u"Couldn't group your themes right now"_s;
        boardOrganiseLog().warning(u"", u"regenerateAreas failed: "_s + failure);
        m_isGenerating = false;
        announce();
        co_return;
    }
    m_statusMessage = *created < 1 ? u"Not enough themes to group yet"_s
                                   : u"Grouped into "_s + QString::number(*created) + u" areas"_s;
    announce();
    co_await loadHome(true);
    if (!self)
        co_return;
    // Read after the home load, which may itself have made the first selection.
    if (m_selection) {
        co_await loadBoard(*m_selection, true);
        if (!self)
            co_return;
    }
    m_isGenerating = false;
    announce();
}

void BoardViewModel::openEntry(const BoardEntry &entry)
{
    if (!parseUuidText(entry.id))
        return;
    fireAndForget(fetchAndPresent(entry.id, u"openEntry failed for "_s), u"MacBoardVM"_s);
}

void BoardViewModel::openEntryById(const QString &id)
{
    if (!parseUuidText(id))
        return;
    fireAndForget(fetchAndPresent(id, u"openEntry(id:) failed for "_s), u"MacBoardVM"_s);
}

// Takes its strings by value because the coroutine outlives the caller's references. Callers check
// the id first, as the parsed result is dereferenced unchecked.
QCoro::Task<> BoardViewModel::fetchAndPresent(QString id, QString failurePrefix)
{
    QPointer<BoardViewModel> self(this);
    NoteRowGateway rows(m_gateway);
    std::optional<JournalEntry> entry;
    QString failure;
    // Kept apart from entry, since a fetch can succeed and bring no note. That case is no failure:
    // the empty result is assigned and no sheet shows.
    bool fetched = false;
    try {
        entry = co_await rows.fetchEntryIfPresent(*parseUuidText(id));
        fetched = true;
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    if (!self)
        co_return;
    if (!fetched) {
        boardOrganiseLog().warning(u"", failurePrefix + id + u": "_s + failure);
        co_return;
    }
    m_presentedEntry = std::move(entry);
    announce();
}

// Focusing a, b, then c leaves the history a, b; stepBack then returns to b with a left, and c is
// forgotten. Focusing the current centre again pushes nothing.
void BoardViewModel::focusOn(const QString &entryId)
{
    if (m_focusedEntryId && *m_focusedEntryId != entryId)
        m_focusHistory.append(*m_focusedEntryId);
    m_focusedEntryId = entryId;
    announce();
}

void BoardViewModel::stepBack()
{
    if (m_focusHistory.isEmpty())
        return;
    m_focusedEntryId = m_focusHistory.takeLast();
    announce();
}

QList<BoardViewModel::RelatedEntry> BoardViewModel::relatedEntries(const QString &entryId, int limit) const
{
    QList<RelatedEntry> pairs;
    if (!m_board || limit <= 0)
        return pairs;
    // Maps each id to its position, so the links below need no scan of the entries; for a repeated
    // id the first entry counts.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < m_board->entries.size(); ++i)
        if (!index.contains(m_board->entries.at(i).id))
            index.insert(m_board->entries.at(i).id, i);
    // Links count in both directions. One whose other end is not on this board is passed over.
    for (const BoardLink &link : m_board->links) {
        QString other;
        if (link.sourceId == entryId)
            other = link.targetId;
        else if (link.targetId == entryId)
            other = link.sourceId;
        else
            continue;
        if (const auto found = index.constFind(other); found != index.cend())
            pairs.append(RelatedEntry{m_board->entries.at(*found), link.cosine});
    }
    // Stable, so equal similarities keep the order of the links: with 0.4, 0.9, 0.9 and a limit of
    // 2, both 0.9 entries remain, in link order.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const RelatedEntry &a, const RelatedEntry &b) { return a.cosine > b.cosine; });
    if (pairs.size() > limit)
        pairs.resize(limit);
    return pairs;
}

} // namespace quorvel
