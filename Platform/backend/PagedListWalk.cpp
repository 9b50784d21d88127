#include "PagedListWalk.h"

#include <algorithm>

namespace quorvel {

PagedListWalk::PagedListWalk(qint64 offset, std::optional<qint64> limit, qint64 pageSize)
    : m_offset(std::max<qint64>(0, offset))
    , m_limit(limit ? std::optional<qint64>(std::max<qint64>(0, *limit)) : std::nullopt)
    , m_pageSize(std::max<qint64>(1, pageSize))
    , m_nextFrom(m_offset)
{
}

std::optional<PagedListWalk::Ask> PagedListWalk::next()
{
    if (m_ended)
        return std::nullopt;
    const qint64 wanted = m_limit ? std::min(m_pageSize, *m_limit - kept()) : m_pageSize;
    if (wanted <= 0) {
        // Every row asked for came: the list goes on where the first answer's total says so, or may.
        end(m_total ? m_nextFrom + 1 < *m_total : true);
        return std::nullopt;
    }
    // Whatever the server answers, a read ends: past this many pages or rows it fails instead.
    if (m_pages >= maxPages || kept() >= maxRows) {
        m_exhausted = true;
        m_ended = true;
        return std::nullopt;
    }
    const bool anchored = kept() > 0;
    m_asked.from = anchored ? m_nextFrom : m_offset;
    // The anchor comes again with the rows after it.
    m_asked.count = anchored ? std::min(m_pageSize, wanted + 1) : wanted;
    return m_asked;
}

qint64 PagedListWalk::answer(const QList<QByteArray> &keys, SentRange sent, const RowAt &row)
{
    ++m_pages;
    const qint64 answered = keys.size();
    const qint64 from = m_asked.from;
    const qint64 asked = m_asked.count;
    const qint64 before = kept();
    const qint64 mostBefore = m_mostAnswered;
    m_mostAnswered = std::max(m_mostAnswered, answered);
    if (m_pages == 1)
        m_total = sent.total;

    // More rows than asked, or a range that starts elsewhere: the server did not take the range. What it
    // sent is kept once (all of it: a server that ignores the limit sent the whole list) and the read ends.
    if (answered > asked || (sent.from && answered > 0 && *sent.from != from)) {
        keepNew(keys, row, true);
        end(false);
        return kept() - before;
    }
    if (answered == 0) {
        // Rows deleted elsewhere can leave the list shorter than where the read stood: the rows before are
        // read again to find where the rows kept end.
        if (before > 0 && from > m_offset) {
            stepBack(from, mostBefore > 0 ? std::min(mostBefore, asked) : asked);
        } else {
            end(false);
        }
        return 0;
    }
    qsizetype lastHeld = -1;
    qsizetype held = 0;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (m_held.contains(keys[i])) {
            lastHeld = i;
            ++held;
        }
    }
    // The first row kept again at a later place, with nothing said of the range or with nothing new: the
    // server answered the top of the list whatever it was asked.
    if (before > 0 && from > m_offset && keys.first() == m_order.front().key && (!sent.from || held == answered)) {
        keepNew(keys, row, true);
        end(false);
        return kept() - before;
    }
    if (before > 0 && lastHeld < 0 && from > m_offset) {
        // None of the rows kept: rows before the page were deleted, and the rows that moved up into the gap
        // are read from an earlier place.
        stepBack(from, answered);
        return 0;
    }
    keepNew(keys, row, false);
    if (m_ended)
        return kept() - before;

    // The next page starts at this page's last row: the anchor when rows came after it, a row kept before
    // when the anchor lies further on.
    m_nextFrom = from + answered - 1;
    const bool newAfter = lastHeld < answered - 1;
    if (!newAfter && answered == 1) {
        // Only a row kept came where the rows after it were asked for: the list ends there.
        end(false);
    } else if (answered < asked && answered < mostBefore) {
        // Shorter than an answer the server gave before: not its cap but the list's end.
        end(false);
    } else if (m_pages == 1 && m_total && from + answered >= *m_total) {
        // The total holds for the first answer only: rows added elsewhere since move the end down.
        end(false);
    }
    return kept() - before;
}

void PagedListWalk::stop()
{
    if (!m_ended)
        end(true);
}

QList<QByteArray> PagedListWalk::rows() const
{
    QList<QByteArray> rows;
    rows.reserve(qsizetype(m_order.size()));
    for (const Kept &kept : m_order)
        rows.append(kept.row);
    return rows;
}

void PagedListWalk::keepNew(const QList<QByteArray> &keys, const RowAt &row, bool whole)
{
    qsizetype lastHeld = -1;
    qsizetype firstHeld = -1;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (m_held.contains(keys[i])) {
            lastHeld = i;
            if (firstHeld < 0)
                firstHeld = i;
        }
    }
    std::optional<Place> previous;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const auto found = m_held.constFind(keys[i]);
        if (found != m_held.constEnd()) {
            previous = *found;
            continue;
        }
        if (!whole && atLimit()) {
            end(true);
            return;
        }
        Place at;
        if (i > lastHeld)
            at = m_order.insert(m_order.end(), Kept{keys[i], row(i)});
        else if (previous)
            at = m_order.insert(std::next(*previous), Kept{keys[i], row(i)});
        else
            at = m_order.insert(m_held.value(keys[firstHeld]), Kept{keys[i], row(i)});
        m_held.insert(keys[i], at);
        previous = at;
    }
}

void PagedListWalk::end(bool more)
{
    m_ended = true;
    m_more = more;
}

void PagedListWalk::stepBack(qint64 from, qint64 answered)
{
    // The page before overlaps this one by a row, so the place where the rows kept end is not stepped over.
    m_nextFrom = std::max(m_offset, from - std::max<qint64>(1, answered - 1));
}

PagedListWalk::SentRange PagedListWalk::readContentRange(const QByteArray &header, qsizetype rowsSent)
{
    const qsizetype slash = header.indexOf('/');
    if (slash < 0)
        return {};
    const QByteArray span = header.left(slash).trimmed();
    const QByteArray totalText = header.mid(slash + 1).trimmed();
    std::optional<qint64> total;
    if (totalText != "*") {
        bool ok = false;
        total = totalText.toLongLong(&ok);
        if (!ok || *total < 0)
            return {};
    }
    if (span == "*")
        return rowsSent == 0 ? SentRange{std::nullopt, total} : SentRange{};
    const qsizetype dash = span.indexOf('-');
    if (dash <= 0)
        return {};
    bool firstOk = false;
    bool lastOk = false;
    const qint64 first = span.left(dash).toLongLong(&firstOk);
    const qint64 last = span.mid(dash + 1).toLongLong(&lastOk);
    // A range of another length than the rows sent, or past its own total, contradicts itself.
    if (!firstOk || !lastOk || first < 0 || last < first || last - first + 1 != rowsSent || (total && last >= *total))
        return {};
    return {first, total};
}

} // namespace quorvel
