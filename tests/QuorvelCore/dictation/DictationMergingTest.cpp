#include "dictation/DictationMerging.h"

#include "support/DateCoding.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

const QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

QUuid idNumber(int n)
{
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
}

DictationRecord record(int n, qint64 secondsAgo, const QString &text = {})
{
    DictationRecord dictation;
    dictation.id = idNumber(n);
    dictation.createdAt = now.addSecs(-secondsAgo);
    if (!text.isEmpty())
        dictation.cleanedText = text;
    return dictation;
}

QList<int> numbers(const QList<DictationRecord> &records)
{
    QList<int> result;
    for (const DictationRecord &r : records)
        result.append(r.id.toString(QUuid::WithoutBraces).right(12).toInt());
    return result;
}

TEST(LocalDictationHistory, MergesByIdNewestFirstAndPrunes)
{
    // The incoming version of a shared id wins, once.
    const QList<DictationRecord> merged = LocalDictationHistory::merged({record(1, 10, u"old"_s), record(2, 20)},
                                                                       {record(1, 10, u"new"_s)}, now, true);
    ASSERT_EQ(numbers(merged), (QList<int>{1, 2}));
    EXPECT_EQ(merged.first().cleanedText, u"new"_s);

    // A record created exactly at the cut-off goes when pruning, stays without.
    const qint64 thirtyDays = LocalDictationHistory::maxAge.count();
    const QList<DictationRecord> aged = {record(1, thirtyDays), record(2, thirtyDays - 1)};
    EXPECT_EQ(numbers(LocalDictationHistory::merged(aged, {}, now, true)), (QList<int>{2}));
    EXPECT_EQ(numbers(LocalDictationHistory::merged(aged, {}, now, false)), (QList<int>{2, 1}));

    // Equal dates: the greater id text first.
    EXPECT_EQ(numbers(LocalDictationHistory::merged({record(3, 5), record(9, 5)}, {}, now, true)), (QList<int>{9, 3}));
}

TEST(LocalDictationHistory, KeepsTheNewestFiveHundred)
{
    QList<DictationRecord> many;
    for (int i = 1; i <= 501; ++i)
        many.append(record(i, i));
    const QList<DictationRecord> capped = LocalDictationHistory::merged(many, {}, now, true);
    ASSERT_EQ(capped.size(), 500);
    EXPECT_EQ(numbers(capped).last(), 500);
    many.removeLast();
    EXPECT_EQ(LocalDictationHistory::merged(many, {}, now, true).size(), 500);
}

TEST(RecentDictations, IncomingReplacesAndTheOldestFallsOff)
{
    const QList<DictationRecord> current = {record(1, 10), record(2, 20), record(3, 30), record(4, 40), record(5, 50)};
    EXPECT_EQ(numbers(RecentDictations::merge(current, {record(6, 1)}, 5)), (QList<int>{6, 1, 2, 3, 4}));

    const QList<DictationRecord> replaced = RecentDictations::merge(current, {record(3, 30, u"edited"_s)}, 5);
    EXPECT_EQ(numbers(replaced), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(replaced.at(2).cleanedText, u"edited"_s);

    EXPECT_EQ(numbers(RecentDictations::merge({record(3, 5)}, {record(9, 5)}, 5)), (QList<int>{9, 3}));
    EXPECT_EQ(numbers(RecentDictations::merge(current, {}, 2)), (QList<int>{1, 2}));
}

TEST(RecentDictations, RelativeTimeLabels)
{
    const QList<QPair<qint64, QString>> cases = {
        {59, u"now"_s}, {60, u"1m"_s}, {3599, u"59m"_s}, {3600, u"1h"_s}, {86399, u"23h"_s},
        {86400, u"1d"_s}, {864000, u"10d"_s}, {-30, u"now"_s},
    };
    for (const auto &[age, label] : cases)
        EXPECT_EQ(RecentDictations::relativeTime(now.addSecs(-age), now), label) << age;
}

struct PlanCase
{
    const char *name;
    double age;
    bool locked;
    bool busy;
    bool empty;
    bool shellLike;
    bool multiline;
    RemoteDictationPlan::Outcome outcome;
};

TEST(RemoteDictationPlan, FirstMatchingRuleWins)
{
    using RemoteDictationPlan::Outcome;
    using RemoteDictationPlan::Reason;
    const QList<PlanCase> cases = {
        {"empty text on a locked screen while busy", 5, true, true, true, false, false, Outcome::drop()},
        {"busy on a locked screen", 5, true, true, false, false, false, Outcome::fileOnly(Reason::dictationInProgress)},
        {"locked", 5, true, false, false, true, true, Outcome::fileOnly(Reason::screenLocked)},
        {"two lines for a terminal, fresh", 1, false, false, false, true, true, Outcome::fileOnly(Reason::unsafeForTarget)},
        {"one line for a terminal, 30 s old", 30, false, false, false, true, false, Outcome::insert()},
        {"two lines elsewhere, 91 s old", 91, false, false, false, false, true, Outcome::fileOnly(Reason::stale)},
        {"exactly 90 s", 90, false, false, false, false, false, Outcome::insert()},
        {"age not a number", std::nan(""), false, false, false, false, false, Outcome::insert()},
    };
    for (const PlanCase &c : cases) {
        const Outcome outcome =
            RemoteDictationPlan::decide(c.age, c.locked, c.busy, c.empty, c.shellLike, c.multiline);
        EXPECT_EQ(outcome, c.outcome) << c.name << ": " << toString(outcome).toStdString();
    }
}

TEST(RemoteDictationPlan, TerminalsAreKnownByWindowClassAndLineBreaksByEveryKind)
{
    for (const QString &windowClass : {u"gnome-terminal-server"_s, u"Gnome-terminal"_s, u"konsole"_s, u"XTerm"_s,
                                       u"kitty"_s, u"Alacritty"_s, u"org.wezfurlong.wezterm"_s, u"Tilix"_s,
                                       u"Xfce4-terminal"_s, u"Terminator"_s, u"foot"_s})
        EXPECT_TRUE(RemoteDictationPlan::isShellLikeWindowClass(windowClass)) << windowClass.toStdString();
    for (const QString &windowClass : {u"firefox"_s, u"Slack"_s, u"org.gnome.TextEditor"_s, u""_s})
        EXPECT_FALSE(RemoteDictationPlan::isShellLikeWindowClass(windowClass)) << windowClass.toStdString();

    for (const QString &text : {u"a\nb"_s, u"a\u000Bb"_s, u"a\u000Cb"_s, u"a\rb"_s, u"a\u0085b"_s, u"a\u2028b"_s,
                                u"a\u2029b"_s})
        EXPECT_TRUE(RemoteDictationPlan::textIsMultiline(text));
    EXPECT_FALSE(RemoteDictationPlan::textIsMultiline(u"one line\twith a tab"_s));
}

TEST(DictationRecord, CodesOptionalFieldsOnlyWhenSet)
{
    DictationRecord dictation = record(7, 0, u"Hello"_s);
    dictation.kind = u"polish"_s;
    const JsonOptions iso = JsonOptions::withDates(DateStrategy::internetDateTime());
    const Json json = dictation.toJson(iso);
    EXPECT_EQ(json.dump(), R"({"id":"00000000-0000-4000-8000-000000000007","cleaned_text":"Hello","created_at":"2026-12-16T12:00:00Z","kind":"polish"})");
    EXPECT_EQ(DictationRecord::fromJson(json, iso), dictation);
    EXPECT_TRUE(dictation.isPolish());
}

} // namespace
} // namespace quorvel
