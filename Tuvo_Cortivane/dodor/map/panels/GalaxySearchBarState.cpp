/*
 * Holds the values the host binds to the search bar and turns user actions into signals, without
 * changing the query or filter itself. Typing runs through edit, queryEdited, the host's write and
 * setQuery, which then emits queryChange once appear has been called. Filter picks take the same
 * round trip through filterEdited and setFilter.
 */
#include "GalaxySearchBarState.h"

#include <QtCore/QVariantMap>

namespace quorvel {

namespace {

QVariantMap searchBarChoice(const QString &key, const QString &label, const QString &symbol)
{
    return QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), label}, {QStringLiteral("symbol"), symbol}};
}

} // namespace

GalaxySearchBarState::GalaxySearchBarState(QObject *parent)
    : QObject(parent)
{
}

void GalaxySearchBarState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    // Taken before the query changes, because the control is derived from it. Going from "" to "a"
    // turns an empty control into "clear" and emits; going from "a" to "ab" keeps "clear" and
    // stays silent.
    const QString before = trailingControl();
    m_query = query;
    Q_EMIT queryChanged();
    if (trailingControl() != before)
        Q_EMIT trailingControlChanged();
    // The bound value is watched, so a change the host makes (clearing after a clear request) counts too.
    if (m_appeared)
        Q_EMIT queryChange();
}

void GalaxySearchBarState::setFilter(const DocumentFilter &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    Q_EMIT filterChanged();
}

void GalaxySearchBarState::setIsSearching(bool searching)
{
    if (searching == m_isSearching)
        return;
    // With the query "a", a starting search swaps "clear" for "spinner", and its end swaps them
    // back; each swap is announced.
    const QString before = trailingControl();
    m_isSearching = searching;
    Q_EMIT isSearchingChanged();
    if (trailingControl() != before)
        Q_EMIT trailingControlChanged();
}

void GalaxySearchBarState::setResultCount(int count)
{
    if (count == m_resultCount)
        return;
    m_resultCount = count;
    Q_EMIT resultCountChanged();
}

QString GalaxySearchBarState::trailingControl() const
{
    // A running search hides the clear button, so nothing can be cleared halfway through a request.
    if (m_isSearching)
        return spinnerControl;
    if (!m_query.isEmpty())
        return clearControl;
    return {};
}

QString GalaxySearchBarState::filterSymbol() const
{
    return m_filter.isActive() ? QStringLiteral("line.3.horizontal.decrease.circle.fill")
                               : QStringLiteral("line.3.horizontal.decrease.circle");
}

QString GalaxySearchBarState::sourceTypeKey() const
{
    return m_filter.sourceType ? toString(*m_filter.sourceType) : QString();
}

QString GalaxySearchBarState::windowKey() const
{
    return m_filter.window ? toString(*m_filter.window) : QString();
}

QVariantList GalaxySearchBarState::sourceTypeChoices()
{
    QVariantList rows{searchBarChoice(QString(), QStringLiteral("All records"), QString())};
    for (EntrySourceType type : allEntrySourceTypes())
        rows.append(searchBarChoice(toString(type), label(type), symbolName(type)));
    return rows;
}

QVariantList GalaxySearchBarState::windowChoices()
{
    QVariantList rows{searchBarChoice(QString(), QStringLiteral("Any time"), QString())};
    for (TimeWindow window : allTimeWindows())
        rows.append(searchBarChoice(toString(window), label(window), QString()));
    return rows;
}

void GalaxySearchBarState::appear()
{
    // Nothing in this class resets the flag, so further calls change nothing.
    m_appeared = true;
}

void GalaxySearchBarState::edit(const QString &text)
{
    Q_EMIT queryEdited(text);
}

void GalaxySearchBarState::submit()
{
    // Skips both the comparison and the appear check of setQuery, so the same text can be
    // submitted again.
    Q_EMIT queryChange();
}

void GalaxySearchBarState::requestClear()
{
    Q_EMIT clear();
}

void GalaxySearchBarState::chooseSourceType(const QString &key)
{
    // Starts from a copy of the bound filter so that a chosen time window survives a new source
    // type. The bar's own filter stays as it is until the host binds the result back.
    DocumentFilter next = m_filter;
    next.sourceType = parseEntrySourceType(key);
    Q_EMIT filterEdited(next);
}

void GalaxySearchBarState::chooseWindow(const QString &key)
{
    DocumentFilter next = m_filter;
    next.window = parseTimeWindow(key);
    Q_EMIT filterEdited(next);
}

void GalaxySearchBarState::clearFilters()
{
    // Replaces the whole filter in one signal, so the host handles a single edit instead of one
    // per criterion.
    Q_EMIT filterEdited(DocumentFilter{});
}

} // namespace quorvel
