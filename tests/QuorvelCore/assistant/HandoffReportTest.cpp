// The report side of a hand-off: reading the report, its byline, its Markdown without links, the latest
// finished hand-off and the brief's length limit.
#include "assistant/EntryActionError.h"
#include "assistant/HandoffAction.h"
#include "assistant/HandoffBriefLimit.h"
#include "assistant/HandoffReport.h"
#include "assistant/TuvoAction.h"
#include "support/Json.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// Builds a hand-off that is done unless told otherwise. Each one gets its own random id, which
// lets the tests tell them apart, and no date is set, so a test that needs an order must set one.
TuvoAction handoffActionWith(Json result, TuvoActionStatus status = TuvoActionStatus::done)
{
    TuvoAction action;
    action.id = QUuid::createUuid();
    action.kind = TuvoActionKind::handoffAI;
    action.status = status;
    action.result = std::move(result);
    return action;
}

// Only the day and time vary. UTC is fixed so that results do not depend on the zone of the
// machine.
QDateTime marchUtc(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC);
}

TEST(HandoffReport, IsReadOnlyFromAHandoffWithAReportText)
{
    // The time is in the database's text form, with a blank in place of the T, a short fraction
    // and an offset without minutes. The fraction .5 must be read as 500 milliseconds, not 5.
    const auto report = HandoffReport::fromAction(
        handoffActionWith(Json{{"report", "  Done.\n"}, {"reported_at", "2026-03-02 08:15:30.5+00"}}));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text, u"  Done.\n"_s) << "kept as stored";
    EXPECT_EQ(report->reportedAt, QDateTime(QDate(2026, 3, 2), QTime(8, 15, 30, 500), Qt::UTC));

    const auto undated = HandoffReport::fromAction(handoffActionWith(Json{{"report", "Done."}, {"reported_at", 1700000000}}));
    ASSERT_TRUE(undated) << "an unreadable time leaves the report";
    EXPECT_FALSE(undated->reportedAt);
    const auto garbled = HandoffReport::fromAction(handoffActionWith(Json{{"report", "Done."}, {"reported_at", "soon"}}));
    ASSERT_TRUE(garbled);
    EXPECT_FALSE(garbled->reportedAt);

    // Blank text, null and a missing key all mean that there is no report, unlike a bad time,
    // which costs only the date.
    EXPECT_FALSE(HandoffReport::fromAction(handoffActionWith(Json{{"report", " \n\t"}}))) << "blank";
    EXPECT_FALSE(HandoffReport::fromAction(handoffActionWith(Json{{"report", nullptr}})));
    EXPECT_FALSE(HandoffReport::fromAction(handoffActionWith(Json::object())));
    // The result holds a good report text, so it is the kind alone that makes this one fail.
    TuvoAction completion = handoffActionWith(Json{{"report", "Done."}});
    completion.kind = TuvoActionKind::taskComplete;
    EXPECT_FALSE(HandoffReport::fromAction(completion));
}

// The current time, zone and locale are all passed in, so the byline is the same on every machine.
// Days are compared in the given zone: 14:50 and 15:10 UTC on 1 March share a UTC day, but in
// Tokyo they are 23:50 and 00:10 of the next day.
TEST(HandoffReport, BylineSaysWhenTheAgentReported)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime now = marchUtc(2, 9, 30);
    EXPECT_EQ(HandoffReport(u"x"_s, std::nullopt).byline(now, u"UTC"_s, us), u"From your AI"_s);
    // Same day: the time, its narrow no-break space turned into a plain one.
    EXPECT_EQ(HandoffReport(u"x"_s, marchUtc(2, 8, 5)).byline(now, u"UTC"_s, us), u"From your AI · 8:05 AM"_s);
    EXPECT_EQ(HandoffReport(u"x"_s, marchUtc(1, 8, 5)).byline(now, u"UTC"_s, us), u"From your AI · Mar 1"_s);
    // 23:50 yesterday read at 00:10 in Tokyo is another day; 24-hour clock in Germany.
    EXPECT_EQ(HandoffReport(u"x"_s, marchUtc(1, 14, 50)).byline(marchUtc(1, 15, 10), u"Asia/Tokyo"_s, us),
              u"From your AI · Mar 1"_s);
    // Berlin is one hour ahead of UTC in early March, so 08:05 is shown as 09:05.
    EXPECT_EQ(HandoffReport(u"x"_s, marchUtc(2, 8, 5)).byline(now, u"Europe/Berlin"_s, QLocale(QLocale::German, QLocale::Germany)),
              u"From your AI · 09:05"_s);
}

TEST(HandoffReport, SafeMarkdownLeavesNoLink)
{
    struct Case
    {
        const char *name;
        QString report;
        QString expected;
    };
    // An address ends up in a code span, where Markdown does not make it a link, and a label stays
    // in front as plain text. Image titles and angle brackets around a destination are dropped.
    // The full stop after x(1) stays outside the span, but the closing bracket belongs to the
    // address. An address already in a code span is left alone, as more backticks would break that
    // span. CRLF becomes LF, while a lone CR stays.
    const QList<Case> cases{
        {"inline link", u"See [setup](docs/setup.md) first."_s, u"See setup (`docs/setup.md`) first."_s},
        {"image with title", u"![diagram](<img/a b.png> \"Flow\")"_s, u"diagram (`img/a b.png`)"_s},
        {"empty destination", u"[only text](   )"_s, u"only text"_s},
        {"autolink", u"Go to <https://example.org/a?b=1>."_s, u"Go to `https://example.org/a?b=1`."_s},
        {"e-mail autolink", u"Write <me@example.org>"_s, u"Write `me@example.org`"_s},
        {"bare address keeps its full stop", u"Open https://example.org/x(1)."_s, u"Open `https://example.org/x(1)`."_s},
        {"www address", u"at www.example.org, then"_s, u"at `www.example.org`, then"_s},
        {"mailto", u"mailto:me@example.org"_s, u"`mailto:me@example.org`"_s},
        {"bare e-mail", u"ask a.b+c@mail.example.org"_s, u"ask `a.b+c@mail.example.org`"_s},
        {"code span untouched", u"run `curl https://example.org` now"_s, u"run `curl https://example.org` now"_s},
        {"definition line", u"[docs]: <https://example.org/docs> \"Docs\""_s,
         u"[docs]: `https://example.org/docs` \"Docs\""_s},
        {"footnote is no definition", u"[^1]: see https://example.org"_s, u"[^1]: see `https://example.org`"_s},
        {"line ends", u"a\r\nb\rc"_s, u"a\nb\rc"_s},
        {"nothing to do", u"# Done\n\n- tests pass"_s, u"# Done\n\n- tests pass"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString safe = HandoffReport(c.report, std::nullopt).safeMarkdown();
        EXPECT_EQ(safe, c.expected);
        // Checked apart from the expected text, so a wrong expectation that still renders a link
        // cannot pass.
        EXPECT_FALSE(HandoffReport::rendersLinks(safe));
    }
}

TEST(HandoffReport, ALinkThatSurvivesTurnsEveryLineIntoCode)
{
    // Brackets nested two deep are more than the inline rule reads.
    const QString report = u"See [a [b [c]] d](docs/x.md)\n\nnext"_s;
    // Makes sure the input really renders a link; otherwise the fallback below would not be
    // tested.
    ASSERT_TRUE(HandoffReport::rendersLinks(report));
    const QString safe = HandoffReport(report, std::nullopt).safeMarkdown();
    EXPECT_FALSE(HandoffReport::rendersLinks(safe));
    // Each line gets a span of its own and the empty line stays empty, which keeps the two
    // paragraphs apart.
    EXPECT_EQ(safe, u"`See [a [b [c]] d](docs/x.md)`\n\n`next`"_s);
    // The fence is one backtick longer than the longest run inside: one gives two, two give three.
    // Text that starts with a backtick also gets a blank on both sides, or it would merge with the
    // fence.
    EXPECT_EQ(HandoffReport::codeSpan(u"`tick"_s), u"`` `tick ``"_s);
    EXPECT_EQ(HandoffReport::codeSpan(u"a``b"_s), u"```a``b```"_s);
}

TEST(HandoffAction, LatestFinishedHandoffAndItsReview)
{
    TuvoAction early = handoffActionWith(Json{{"report", "1"}});
    early.updatedAt = marchUtc(1, 9, 0);
    TuvoAction tie = handoffActionWith(Json{{"report", "2"}});
    tie.updatedAt = marchUtc(2, 9, 0);
    TuvoAction tieLater = handoffActionWith(Json{{"report", "3"}});
    tieLater.updatedAt = marchUtc(2, 9, 0);
    // Has only a creation date, which must stand in for the missing update date.
    TuvoAction byCreation = handoffActionWith(Json{{"report", "4"}});
    byCreation.createdAt = marchUtc(1, 12, 0);
    TuvoAction undated = handoffActionWith(Json{{"report", "5"}});
    // Carries the newest date of all, so it would win if the status were not checked.
    TuvoAction running = handoffActionWith(Json{{"report", "6"}}, TuvoActionStatus::running);
    running.updatedAt = marchUtc(9, 9, 0);

    // Two hand-offs share the newest date, and the one that comes first in the list is expected.
    EXPECT_EQ(HandoffAction::latestDoneHandoff({undated, early, tie, tieLater, byCreation, running})->id, tie.id);
    // The undated one comes first here and still loses, so a missing date ranks below any date. It
    // is chosen only when nothing else is done.
    EXPECT_EQ(HandoffAction::latestDoneHandoff({undated, byCreation})->id, byCreation.id);
    EXPECT_EQ(HandoffAction::latestDoneHandoff({undated})->id, undated.id);
    EXPECT_FALSE(HandoffAction::latestDoneHandoff({running}));

    EXPECT_TRUE(HandoffAction::isReviewedByUser(handoffActionWith(Json{{"reviewed_by_user", true}})));
    // Only the JSON value true counts; the text "true" and the number 1 are not converted.
    EXPECT_FALSE(HandoffAction::isReviewedByUser(handoffActionWith(Json{{"reviewed_by_user", "true"}})));
    EXPECT_FALSE(HandoffAction::isReviewedByUser(handoffActionWith(Json{{"reviewed_by_user", 1}})));
    EXPECT_FALSE(HandoffAction::isReviewedByUser(handoffActionWith(Json::object())));
}

TEST(HandoffBriefLimit, CountsUnicodeScalars)
{
    const QString flag = u"🇩🇪"_s; // two scalars, four UTF-16 units
    EXPECT_EQ(HandoffBriefLimit::scalarCount(flag), 2);
    // 19,998 letters and two scalars make exactly 20,000, which is still allowed. The string has
    // 20,002 UTF-16 units, so a limit based on QString::size() would refuse it.
    const QString atLimit = QString(19'998, u'a') + flag;
    EXPECT_FALSE(HandoffBriefLimit::isOverLimit(atLimit));
    EXPECT_NO_THROW(HandoffBriefLimit::validate(atLimit));
    const QString over = atLimit + u'a';
    EXPECT_TRUE(HandoffBriefLimit::isOverLimit(over));
    try {
        // validate reports a brief that is too long only by throwing, so reaching the next line
        // means that it was let through.
        HandoffBriefLimit::validate(over);
        ADD_FAILURE() << "no refusal";
    } catch (const EntryActionError &error) {
        EXPECT_EQ(error.kind(), EntryActionErrorKind::invalidInput);
        EXPECT_STREQ(error.what(), "A brief can be up to 20,000 characters.");
    }
}

} // namespace
} // namespace quorvel
