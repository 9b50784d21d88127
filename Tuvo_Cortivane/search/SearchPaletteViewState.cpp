#include "SearchPaletteViewState.h"

#include "semantic/EntrySearchService.h"
#include "notes/NoteDisplay.h"
#include "notes/PlainPreviewText.h"
#include "support/DateCoding.h"
#include "support/FireAndForget.h"
#include "support/UuidText.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString searchPaletteSymbol(EntrySourceType source)
{
    switch (source) {
    case EntrySourceType::voice: return u"waveform"_s;
    case EntrySourceType::text: return u"keyboard"_s;
    case EntrySourceType::share: return u"square.and.arrow.up"_s;
    case EntrySourceType::ixa: return u"sparkles"_s;
    case EntrySourceType::meeting: return u"video.fill"_s;
    case EntrySourceType::claude: return u"bubble.left.and.text.bubble.right"_s;
    }
    return u"keyboard"_s;
}

// Spaces and tabs only: a query of line breaks still counts as typed.
bool searchPaletteBlank(const QString &query)
{
    for (const QChar c : query) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

} // namespace

SearchPaletteViewState::SearchPaletteViewState(QObject *parent)
    : SearchPaletteViewState(
          [](QString query, int limit) { return EntrySearchService::shared().search(std::move(query), limit); },
          Clock::system(), parent)
{
}

SearchPaletteViewState::SearchPaletteViewState(Search search, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_search(std::move(search))
    , m_clock(&clock)
{
}

SearchPaletteViewState::~SearchPaletteViewState() = default;

void SearchPaletteViewState::useSearch(Search search, Clock &clock)
{
    m_pending.reset();
    ++m_generation;
    m_search = std::move(search);
    m_clock = &clock;
}

void SearchPaletteViewState::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    m_pending.reset();
    const quint64 generation = ++m_generation;
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        const bool hadHits = !m_hits.isEmpty();
        m_hits.clear();
        m_hasSearched = false;
        m_isSearching = false;
        if (hadHits)
            Q_EMIT resultsChanged();
    } else {
        m_pending = m_clock->singleShot(debounce, [this, generation, trimmed] {
            fireAndForget(runSearch(generation, trimmed), u"SearchPalette"_s);
        });
    }
    Q_EMIT changed();
}

QCoro::Task<> SearchPaletteViewState::runSearch(quint64 generation, QString text)
{
    if (generation != m_generation)
        co_return;
    QPointer<SearchPaletteViewState> self(this);
    m_isSearching = true;
    Q_EMIT changed();
    QList<JournalEntry> hits = co_await m_search(text, hitLimit);
    // A newer query replaced this one meanwhile: its own search writes the state.
    if (!self || generation != m_generation)
        co_return;
    if (hits.size() > hitLimit)
        hits.resize(hitLimit);
    m_hits = std::move(hits);
    m_highlighted = m_hits.isEmpty() ? std::nullopt : std::optional<QUuid>(m_hits.first().id);
    m_hasSearched = true;
    m_isSearching = false;
    Q_EMIT resultsChanged();
    Q_EMIT changed();
}

QVariantList SearchPaletteViewState::results() const
{
    QVariantList rows;
    // The day and the abbreviated month as the user's locale orders them ("Dec 5", "5. Dez.").
    const DateCoding::CldrDateFormat dayMonth =
        DateCoding::CldrDateFormat::fromTemplate(u"MMMd"_s, DateCoding::CldrDateFormat::currentLocaleId());
    for (const JournalEntry &entry : m_hits) {
        const QString snippetSource = entry.liveSummary.value_or(entry.aiSummary.value_or(entry.rawContent));
        rows.append(QVariantMap{
            {u"id"_s, upperText(entry.id)},
            {u"title"_s, displayTitle(entry)},
            {u"snippet"_s, plainPreviewText(snippetSource)},
            {u"symbol"_s, searchPaletteSymbol(entry.sourceType)},
            {u"date"_s, dayMonth.format(entry.timestamp)},
        });
    }
    return rows;
}

QString SearchPaletteViewState::highlightedId() const
{
    return m_highlighted ? upperText(*m_highlighted) : QString();
}

void SearchPaletteViewState::setHighlightedId(const QString &id)
{
    const std::optional<QUuid> parsed = parseUuidText(id);
    if (parsed == m_highlighted)
        return;
    m_highlighted = parsed;
    Q_EMIT changed();
}

int SearchPaletteViewState::highlightedIndex() const
{
    if (!m_highlighted)
        return -1;
    for (qsizetype row = 0; row < m_hits.size(); ++row) {
        if (m_hits.at(row).id == *m_highlighted)
            return int(row);
    }
    return -1;
}

void SearchPaletteViewState::setHighlightedIndex(int row)
{
    if (row < 0 || row >= m_hits.size() || m_hits.at(row).id == m_highlighted)
        return;
    m_highlighted = m_hits.at(row).id;
    Q_EMIT changed();
}

QString SearchPaletteViewState::emptyStateMessage() const
{
    if (searchPaletteBlank(m_query))
        return u"Find entries by keyword or by meaning —\nnames, decisions, topics, anything."_s;
    if (!m_isSearching && m_hasSearched)
        return u"No entries match “"_s + m_query + u"”"_s;
    return u"Searching…"_s;
}

QString SearchPaletteViewState::emptyStateSymbol() const
{
    return !m_hasSearched || m_isSearching ? u"sparkle.magnifyingglass"_s : u"magnifyingglass"_s;
}

void SearchPaletteViewState::open(const JournalEntry &entry)
{
    const QString id = upperText(entry.id);
    Q_EMIT dismissRequested();
    Q_EMIT openRequested(id);
}

void SearchPaletteViewState::openHighlighted()
{
    if (const int row = highlightedIndex(); row >= 0)
        open(m_hits.at(row));
    else if (!m_hits.isEmpty())
        open(m_hits.first());
}

void SearchPaletteViewState::openResult(const QString &id)
{
    const std::optional<QUuid> parsed = parseUuidText(id);
    for (const JournalEntry &entry : std::as_const(m_hits)) {
        if (parsed && entry.id == *parsed) {
            open(entry);
            return;
        }
    }
}

} // namespace quorvel
