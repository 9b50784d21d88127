#pragma once

#include "notes/JournalEntry.h"
#include "support/Clock.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quorvel {

// The keyboard search palette: the query, one search per pause in typing (300 ms on the clock; a replaced
// search is dropped), at most 30 hits with the first highlighted, and the order of closing and opening.
class SearchPaletteViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY changed)
    Q_PROPERTY(bool hasSearched READ hasSearched NOTIFY changed)
    // [{id, title, snippet, symbol, date}] best first; told apart from `changed` so that a view's bindings on
    // the list are not evaluated again, turning it into script objects, at each key press or highlight.
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY resultsChanged)
    Q_PROPERTY(QString highlightedId READ highlightedId WRITE setHighlightedId NOTIFY changed)
    // The highlighted hit's row, -1 for none; setting a row outside the hits changes nothing.
    Q_PROPERTY(int highlightedIndex READ highlightedIndex WRITE setHighlightedIndex NOTIFY changed)
    Q_PROPERTY(QString emptyStateMessage READ emptyStateMessage NOTIFY changed)
    Q_PROPERTY(QString emptyStateSymbol READ emptyStateSymbol NOTIFY changed)

public:
    using Search = std::function<QCoro::Task<QList<JournalEntry>>(QString, int)>;
    static constexpr Clock::Duration debounce{300};
    static constexpr int hitLimit = 30;

    // Over the shared note search and the system clock.
    explicit SearchPaletteViewState(QObject *parent = nullptr);
    SearchPaletteViewState(Search search, Clock &clock, QObject *parent = nullptr);
    ~SearchPaletteViewState() override;

    // Hands the palette another search and clock (a render over a backend double, a demonstration);
    // a search already waiting for its pause is dropped.
    void useSearch(Search search, Clock &clock);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool isSearching() const { return m_isSearching; }
    bool hasSearched() const { return m_hasSearched; }
    const QList<JournalEntry> &hits() const { return m_hits; }
    QVariantList results() const;
    int resultCount() const { return int(m_hits.size()); }
    QString highlightedId() const;
    void setHighlightedId(const QString &id);
    int highlightedIndex() const;
    void setHighlightedIndex(int row);
    QString emptyStateMessage() const;
    QString emptyStateSymbol() const;

    // Return: the highlighted hit, else the first; nothing without hits.
    Q_INVOKABLE void openHighlighted();
    Q_INVOKABLE void openResult(const QString &id);

Q_SIGNALS:
    void changed();
    void resultsChanged();
    // Always before openRequested.
    void dismissRequested();
    void openRequested(const QString &entryId);

private:
    QCoro::Task<> runSearch(quint64 generation, QString text);
    void open(const JournalEntry &entry);

    Search m_search;
    Clock *m_clock;
    std::unique_ptr<ClockTimer> m_pending;
    quint64 m_generation = 0;
    QString m_query;
    bool m_isSearching = false;
    bool m_hasSearched = false;
    QList<JournalEntry> m_hits;
    std::optional<QUuid> m_highlighted;
};

} // namespace quorvel
