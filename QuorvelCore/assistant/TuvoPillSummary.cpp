/*
 * Reduces a strip state to a few counts and one attention kind, then words them for the pill's
 * different forms. The constructor does all the counting, and the text methods only read its
 * results. Two done rows, one failed row and a card with two proposals give doneCount 2,
 * totalCount 5 and attention waiting(2), and pillLine reads "✦ 2 done · • 2 to approve".
 */
#include "assistant/TuvoPillSummary.h"

#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

using Kind = TuvoPillSummary::Attention::Kind;
using Emphasis = TuvoStripState::Row::Emphasis;

QString things(int count)
{
    return count == 1 ? u"1 thing"_s : u"%1 things"_s.arg(count);
}

} // namespace

TuvoPillSummary::TuvoPillSummary(const TuvoStripState &state, bool notificationsOff)
{
    const int waiting = state.card ? int(state.card->items.size()) : 0;
    int failed = 0;
    // A row with any other emphasis raises neither counter, but still counts in totalCount through
    // the size of the list.
    for (const TuvoStripState::Row &row : state.rows) {
        if (row.emphasis == Emphasis::quiet)
            ++failed;
        else if (row.emphasis == Emphasis::normal)
            ++doneCount;
    }
    totalCount = int(state.rows.size()) + waiting;
    // A card without items is still a card: the pill then shows, though nothing is waiting.
    if (state.rows.isEmpty() && !state.card) {
        doneCount = 0;
        totalCount = 0;
        return;
    }
    isVisible = true;
    // Only one kind is kept, in this order of urgency. Failed rows stay unmentioned while
    // proposals wait or notifications are off.
    if (waiting > 0)
        attention = Attention::waiting(waiting);
    else if (notificationsOff)
        attention = Attention::notificationsOff();
    else if (failed > 0)
        attention = Attention::failed(failed);
}

// With nothing to attend to, the badge is the bare total. Otherwise it counts finished rows, and
// is absent rather than "0 done".
std::optional<QString> TuvoPillSummary::badgeText() const
{
    if (attention.kind == Kind::none)
        return QString::number(totalCount);
    if (doneCount >= 1)
        return u"%1 done"_s.arg(doneCount);
    return std::nullopt;
}

std::optional<QString> TuvoPillSummary::text() const
{
    switch (attention.kind) {
    case Kind::waiting: return u"%1 to approve"_s.arg(attention.count);
    case Kind::failed: return u"%1 didn't work"_s.arg(attention.count);
    case Kind::notificationsOff: return u"Turn on notifications"_s;
    case Kind::none: break;
    }
    return std::nullopt;
}

// Joins the done count and the headline, as in "2 · 1 didn't work"; without done rows the headline
// stands alone.
QString TuvoPillSummary::compactText() const
{
    const std::optional<QString> headline = text();
    if (!headline)
        return QString::number(totalCount);
    if (doneCount >= 1)
        return QString::number(doneCount) + u" \u00B7 "_s + *headline;
    return *headline;
}

QString TuvoPillSummary::countText() const
{
    switch (attention.kind) {
    case Kind::waiting: return QString::number(attention.count);
    // Finished rows take precedence here: three done and one failed shows "3", while one failed
    // alone shows "1".
    case Kind::failed: return QString::number(doneCount >= 1 ? doneCount : attention.count);
    case Kind::notificationsOff: return {};
    case Kind::none: break;
    }
    return QString::number(totalCount);
}

// Each kind has two wordings, because a sentence starting with what was done makes no sense at
// zero.
QString TuvoPillSummary::accessibilityLabel() const
{
    const int n = attention.count;
    const bool someDone = doneCount >= 1;
    switch (attention.kind) {
    case Kind::waiting:
        if (someDone)
            return u"Tuvo did %1 on this note, %2 waiting for your approval"_s.arg(things(doneCount)).arg(n);
        return u"Tuvo has %1 waiting for your approval on this note"_s.arg(things(n));
    case Kind::failed:
        if (someDone)
            return u"Tuvo did %1 on this note, %2 didn't work"_s.arg(things(doneCount)).arg(n);
        return u"On this note, %1 Tuvo %2 didn't work"_s.arg(n).arg(n == 1 ? u"action"_s : u"actions"_s);
    case Kind::notificationsOff:
        if (someDone)
            return u"Tuvo did %1 on this note, notifications are off for a reminder"_s.arg(things(doneCount));
        return u"On this note, notifications are off for a Tuvo reminder"_s;
    case Kind::none: break;
    }
    // Uses the total, as the badge does for this kind, so the spoken and visible numbers agree.
    return u"Tuvo did %1 on this note"_s.arg(things(totalCount));
}

bool TuvoPillSummary::needsAction() const
{
    return attention.kind == Kind::waiting || attention.kind == Kind::notificationsOff;
}

QString TuvoPillSummary::pillLine() const
{
    const std::optional<QString> badge = badgeText();
    const std::optional<QString> line = text();
    QStringList parts{QStringLiteral("\u2726")};
    if (badge)
        parts.append(*badge);
    // The dot separates two texts, so it needs both. With two proposals and nothing done the line
    // is "✦ • 2 to approve"; with no attention and four rows it is "✦ 4".
    if (badge && line)
        parts.append(QStringLiteral("\u00B7"));
    if (needsAction())
        parts.append(QStringLiteral("\u2022"));
    if (line)
        parts.append(*line);
    return parts.join(u' ');
}

} // namespace quorvel
