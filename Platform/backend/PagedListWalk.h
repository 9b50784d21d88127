#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>

#include <functional>
#include <list>
#include <optional>

namespace quorvel {

// Where a read of a whole ordered list stands between its pages, for servers that cap every answer and
// lists that other devices change while it is read. It decides which rows to ask for next and which rows
// of each answer to keep, by the rows' keys alone:
// - each page after the first starts at the last row kept (the anchor), so rows that moved are seen: the
//   anchor further down (rows added above) is read on from; a page of rows it holds never ends the read
//   but moves on over them; a page holding none of them (rows deleted above moved the unread ones up) is
//   followed by the rows before it, until the rows kept are met again;
// - a row the read has not kept is kept wherever it stands in a page, in its place among the rows kept;
// - the read ends on what the server showed: a page that holds no row past the anchor, a page shorter than
//   one the server answered before, a first answer that holds the total its range gives, or an answer that
//   shows the range was not taken (more rows than asked, a range that starts elsewhere, or the first row
//   kept again at a later place with no range said): what such an answer holds is kept once.
// Rows deleted after they were kept stay kept; rows the server held throughout the read are each kept once.
class PagedListWalk
{
public:
    static constexpr qint64 maxPages = 5000;
    static constexpr qint64 maxRows = 250000;

    PagedListWalk(qint64 offset, std::optional<qint64> limit, qint64 pageSize);

    struct Ask
    {
        qint64 from = 0;
        qint64 count = 0;
    };
    // The rows to ask for next, or none once the read has ended (or passed its bound: see exhausted()).
    std::optional<Ask> next();

    // What the server said of the range it sent, where it said anything.
    struct SentRange
    {
        std::optional<qint64> from;
        std::optional<qint64> total;
    };
    // The rows the server answered for the last ask, by key; `row` gives what is kept of the row at a place.
    // Returns the number of rows kept from them.
    using RowAt = std::function<QByteArray(qsizetype index)>;
    qint64 answer(const QList<QByteArray> &keys, SentRange sent, const RowAt &row);
    // Ends the read here (the caller has what it wanted); the list may go on.
    void stop();

    // Every row kept, in the list's order.
    QList<QByteArray> rows() const;
    qint64 kept() const { return qint64(m_order.size()); }
    // Whether the list goes on past the rows kept (a read cut at its limit, or by stop()).
    bool more() const { return m_more; }
    bool ended() const { return m_ended; }
    // The read passed maxPages or maxRows before it ended.
    bool exhausted() const { return m_exhausted; }

    // Content-Range "a-b/t" (t a number or "*", or "*/t"), read only where it agrees with itself and with the
    // rows that came with it; anything else says nothing.
    static SentRange readContentRange(const QByteArray &header, qsizetype rowsSent);

private:
    struct Kept
    {
        QByteArray key;
        QByteArray row;
    };
    using Place = std::list<Kept>::iterator;

    // Keeps the rows of the page not kept yet: those after its last row kept at the end of the list, the
    // others beside the row kept before (or after) them. Bounded by the limit unless `whole`.
    void keepNew(const QList<QByteArray> &keys, const RowAt &row, bool whole);
    bool atLimit() const { return m_limit && kept() >= *m_limit; }
    void end(bool more);
    void stepBack(qint64 from, qint64 answered);

    qint64 m_offset;
    std::optional<qint64> m_limit;
    qint64 m_pageSize;
    std::list<Kept> m_order;
    QHash<QByteArray, Place> m_held;
    Ask m_asked;
    qint64 m_nextFrom;
    int m_pages = 0;
    // The largest answer the server gave: a later one shorter than it is the list's end, not a cap.
    qint64 m_mostAnswered = 0;
    std::optional<qint64> m_total;
    bool m_more = false;
    bool m_ended = false;
    bool m_exhausted = false;
};

} // namespace quorvel
