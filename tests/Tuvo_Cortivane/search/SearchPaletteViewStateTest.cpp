/*
 * Drives the search palette's state with a hand-moved clock and a fake search, so debounce times
 * are exact and no test waits in real time. A test sets the query, advances the clock past the
 * debounce and then reads the hits, highlight, messages and signals. The fake notes each query it
 * is asked and answers within the call, while one test builds its own slow search to have two
 * overlap. The last test switches the process-wide default locale and puts it back.
 */
#include "SearchPaletteViewState.h"

#include "ManualClock.h"

#include "support/UuidText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// The same n gives the same entry, so a test can call this again to get an expected id. n fills
// the first eight hex digits: 10 gives 0000000a-0000-4000-8000-000000000000. It also sets the day
// in March, so n must stay within 0 to 30 for a valid date.
JournalEntry paletteHit(int n)
{
    JournalEntry entry;
    entry.id = QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')));
    entry.title = u"Hit %1"_s.arg(n);
    entry.rawContent = u"Body %1"_s.arg(n);
    entry.timestamp = QDateTime(QDate(2026, 3, n + 1), QTime(9, 0), Qt::UTC);
    return entry;
}

// Searches that answer only when the test says so, recording what was asked.
struct PaletteSearchDouble
{
    // One "query#limit" entry for each search, in the order they were run.
    QStringList asked;
    QList<JournalEntry> answer;

    SearchPaletteViewState::Search search()
    {
        // The lambda keeps a pointer to this double, so the double must stay in place and outlive
        // whoever holds the search.
        return [this](QString query, int limit) -> QCoro::Task<QList<JournalEntry>> {
            asked.append(query + u'#' + QString::number(limit));
            // Nothing is awaited before this, so the search is finished when the call returns and
            // the hits can be checked right after the clock moves.
            co_return answer;
        };
    }
};

class SearchPaletteViewStateTest : public ::testing::Test
{
protected:
    // Order matters: the palette is built from the two members above it and is destroyed before
    // them.
    ManualClock clock;
    PaletteSearchDouble searches;
    SearchPaletteViewState palette{searches.search(), clock};
};

TEST_F(SearchPaletteViewStateTest, TwoKeystrokesWithinTheDebounceRunOneSearchForBoth)
{
    searches.answer = {paletteHit(1), paletteHit(2)};
    palette.setQuery(u"b"_s);
    // The second keystroke comes 200 ms into the first wait and starts the 300 ms again. 299 ms
    // later, 499 ms after the first key, nothing has run yet; one more millisecond starts the
    // search.
    clock.advance(std::chrono::milliseconds(200));
    palette.setQuery(u" bu "_s);
    EXPECT_EQ(palette.emptyStateMessage(), u"Searching…"_s);
    clock.advance(std::chrono::milliseconds(299));
    EXPECT_TRUE(searches.asked.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    // A single entry means "b" was never searched. The query goes out trimmed, with a limit of 30.
    EXPECT_EQ(searches.asked, QStringList{u"bu#30"_s});
    EXPECT_EQ(palette.hits().size(), 2);
    EXPECT_EQ(palette.highlightedId(), upperText(paletteHit(1).id));
    EXPECT_FALSE(palette.isSearching());
}

TEST_F(SearchPaletteViewStateTest, EmptyingTheFieldClearsHitsAndSpinnerAtOnce)
{
    searches.answer = {paletteHit(1)};
    palette.setQuery(u"budget"_s);
    clock.advance(SearchPaletteViewState::debounce);
    ASSERT_EQ(palette.hits().size(), 1);
    // Leaves a search waiting in its debounce, which the blank query then has to cancel.
    palette.setQuery(u"budgets"_s);
    palette.setQuery(u"   "_s);
    EXPECT_TRUE(palette.hits().isEmpty());
    EXPECT_FALSE(palette.isSearching());
    EXPECT_FALSE(palette.hasSearched());
    EXPECT_TRUE(palette.emptyStateMessage().startsWith(u"Find entries by keyword or by meaning —\n"_s));
    EXPECT_EQ(palette.emptyStateSymbol(), u"sparkle.magnifyingglass"_s);
    // Well past the 300 ms, so the cancelled "budgets" search would have shown up as a second
    // entry.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(searches.asked.size(), 1);
}

TEST_F(SearchPaletteViewStateTest, NoMatchSaysSoAndReturnKeepsThePaletteOpen)
{
    QStringList events;
    QObject::connect(&palette, &SearchPaletteViewState::dismissRequested, [&] { events.append(u"dismiss"_s); });
    QObject::connect(&palette, &SearchPaletteViewState::openRequested, [&](const QString &id) { events.append(id); });

    palette.setQuery(u"zebra "_s);
    clock.advance(SearchPaletteViewState::debounce);
    // The message quotes the field as typed, trailing space included, although the search itself
    // gets trimmed text.
    EXPECT_EQ(palette.emptyStateMessage(), u"No entries match “zebra ”"_s);
    EXPECT_EQ(palette.emptyStateSymbol(), u"magnifyingglass"_s);
    palette.openHighlighted();
    EXPECT_TRUE(events.isEmpty());

    searches.answer = {paletteHit(1), paletteHit(2)};
    palette.setQuery(u"hit"_s);
    clock.advance(SearchPaletteViewState::debounce);
    // The first hit is highlighted by default, so choosing the second shows that the highlight
    // decides what opens.
    palette.setHighlightedId(upperText(paletteHit(2).id));
    palette.openHighlighted();
    // The order is part of the check: the palette asks to close before it asks to open the entry.
    EXPECT_EQ(events, (QStringList{u"dismiss"_s, upperText(paletteHit(2).id)}));
}

TEST_F(SearchPaletteViewStateTest, AReplacedSearchIsDropped)
{
    // The first search is still running when the query changes: its hits must not land.
    std::function<void()> finishFirst;
    QList<JournalEntry> firstHits{paletteHit(7)};
    int calls = 0;
    SearchPaletteViewState slow(
        [&](QString, int) -> QCoro::Task<QList<JournalEntry>> {
            // Only the first call hangs, looking at its flag every 10 ms of clock time; later
            // calls answer at once.
            if (++calls == 1) {
                bool done = false;
                // The flag lives in the suspended coroutine, so finishFirst may be called only
                // while that loop is still running.
                finishFirst = [&done] { done = true; };
                while (!done)
                    co_await clock.sleep(std::chrono::milliseconds(10));
                co_return firstHits;
            }
            co_return QList<JournalEntry>{paletteHit(8)};
        },
        clock);
    slow.setQuery(u"first"_s);
    clock.advance(SearchPaletteViewState::debounce);
    EXPECT_TRUE(slow.isSearching());
    slow.setQuery(u"second"_s);
    clock.advance(SearchPaletteViewState::debounce);
    finishFirst();
    // Two polling steps, enough for the first search to see its flag and try to deliver hit 7.
    clock.advance(std::chrono::milliseconds(20));
    ASSERT_EQ(slow.hits().size(), 1);
    EXPECT_EQ(slow.hits().first().id, paletteHit(8).id);
    EXPECT_FALSE(slow.isSearching());
}


// A hit's date is its day and abbreviated month as the user's locale orders them.
TEST_F(SearchPaletteViewStateTest, AHitsDateFollowsTheLocale)
{
    JournalEntry hit = paletteHit(1);
    hit.timestamp = QDateTime(QDate(2026, 12, 5), QTime(12, 0), Qt::UTC);
    searches.answer = {hit};
    palette.setQuery(u"plan"_s);
    clock.advance(std::chrono::milliseconds(300));
    ASSERT_EQ(palette.hits().size(), 1);
    // A default-constructed QLocale copies the current default, which is what gets restored below.
    const QLocale before;
    const struct
    {
        const char *locale;
        QString date;
    } cases[] = {{"en_US", u"Dec 5"_s}, {"de_DE", u"5. Dez."_s}, {"en_GB", u"5 Dec"_s}};
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // No search runs between the cases, so the date has to be formatted for the locale in
        // force when results() is read. EXPECT rather than ASSERT keeps the loop going, so the
        // restore after it is always reached.
        EXPECT_EQ(palette.results().first().toMap().value(u"date"_s).toString(), c.date) << c.locale;
    }
    QLocale::setDefault(before);
}

} // namespace
} // namespace quorvel::test
