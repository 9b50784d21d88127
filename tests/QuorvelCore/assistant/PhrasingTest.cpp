/*
 * Checks the English sentence that describes an assistant action, word for word, against a fixed
 * moment, zone and locale. A case starts as a JSON row, is read by TuvoAction::fromJson and goes
 * through Phrasing::text, which draws on the summary, kind, status, payload and result, and on the
 * tasks it was given to look titles up in. Because the moment is fixed, words such as today or
 * Friday have one right answer. The last test asks the action strip for a sentence with the same
 * inputs, so the two stay in step.
 */
#include "assistant/ActionStripModel.h"
#include "assistant/Phrasing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

const QUuid knownTask = QUuid::fromString(u"5E6F7081-92A3-44B5-86C7-D8E9F0A1B2C3"_s);
// Five hours behind UTC on the fixed Wednesday and four from 8 March on, when summer time starts:
// 14:00 UTC on the 7th and 13:00 UTC on the 12th both read as 9:00 AM.
const QString newYork = u"America/New_York"_s;
// Wednesday 4 March 2026, 10:00 in New York.
const QDateTime wednesdayMorning(QDate(2026, 3, 4), QTime(15, 0), Qt::UTC);

// Extra keys join the row at its top level and replace any of the same name. Going through
// TuvoAction::fromJson means the cases depend on its reading too, with the absent columns at their
// defaults.
TuvoAction actionOf(const char *kind, const char *status, Json payload = Json::object(), Json extra = Json::object())
{
    Json row{{"id", "7c1e2f40-5a8b-4c3d-9e2f-1a2b3c4d5e6f"}, {"kind", kind}, {"status", status}, {"payload", payload}};
    row.update(extra);
    return TuvoAction::fromJson(row);
}

Phrasing phrasingIn(const QString &zoneId, QHash<QUuid, JournalTask> tasks = {})
{
    return Phrasing{std::move(tasks), wednesdayMorning, zoneId, QLocale(QLocale::English, QLocale::UnitedStates)};
}

struct SentenceCase
{
    const char *name;
    TuvoAction action;
    QString sentence;
};

void expectSentences(const Phrasing &phrasing, const std::vector<SentenceCase> &cases)
{
    for (const SentenceCase &c : cases)
        EXPECT_EQ(phrasing.text(c.action), c.sentence) << c.name;
}

TEST(PhrasingSentences, TitlesStandInCurlyQuotes)
{
    JournalTask task;
    task.id = knownTask;
    task.title = u"Send the invoice "_s;
    JournalTask untitled;
    untitled.id = QUuid::fromString(u"6E6F7081-92A3-44B5-86C7-D8E9F0A1B2C3"_s);
    const Phrasing phrasing = phrasingIn(newYork, {{task.id, task}, {untitled.id, untitled}});
    // The id finds the stored task, whose title beats the old one in the payload and keeps its
    // trailing space. The other id finds a task without a title, so the payload's title is used.
    const Json known{{"task_id", lowerText(knownTask).toStdString()}, {"title", "Old title"}};
    const Json emptyKnown{{"task_id", lowerText(untitled.id).toStdString()}, {"title", "Book the venue"}};
    // A summary that is not blank is taken first, trimmed, even for a failed action. Otherwise
    // kind and status choose the wording, an untitled task becomes "a task", and a kind that is
    // not known gives an empty text.
    expectSentences(phrasing, {
        {"known task", actionOf("task.create", "proposed", known), u"Add \u201CSend the invoice \u201D to Actions"_s},
        {"task without title", actionOf("task.create", "done", emptyKnown), u"Added \u201CBook the venue\u201D to Actions"_s},
        {"no title at all", actionOf("task.create", "proposed", {{"title", ""}}), u"Add a task to Actions"_s},
        {"complete", actionOf("task.complete", "done", known), u"Marked \u201CSend the invoice \u201D done"_s},
        {"complete proposed", actionOf("task.complete", "proposed"), u"Mark a task done"_s},
        {"failed create", actionOf("task.create", "failed", {{"title", "Book the venue"}}),
         u"Couldn't add \u201CBook the venue\u201D to Actions"_s},
        {"failed hand-off", actionOf("handoff.ai", "failed"), u"Couldn't write a brief for your AI"_s},
        {"hand-off proposed", actionOf("handoff.ai", "proposed", known), u"Write a brief for your AI"_s},
        {"hand-off done", actionOf("handoff.ai", "done", {{"title", "Export to CSV"}}),
         u"Brief ready for your AI: Export to CSV"_s},
        {"hand-off done untitled", actionOf("handoff.ai", "running"), u"Brief ready for your AI"_s},
        {"undone and other skips read as outcomes", actionOf("task.complete", "undone", known),
         u"Marked \u201CSend the invoice \u201D done"_s},
        {"plain skip", actionOf("task.create", "skipped", {{"title", "Call Bo"}}, {{"last_error", "duplicate"}}),
         u"Added \u201CCall Bo\u201D to Actions"_s},
        {"unknown kind", actionOf("task.delete", "proposed", known), QString()},
        {"summary wins", actionOf("task.create", "failed", known, {{"summary", "  Added 3 tasks\n"}}), u"Added 3 tasks"_s},
        {"blank summary ignored", actionOf("task.create", "proposed", known, {{"summary", " \n\t"}}),
         u"Add \u201CSend the invoice \u201D to Actions"_s},
        {"summary is plain text", actionOf("task.create", "done", known, {{"summary", "See [the doc](https://x.example)"}}),
         u"See [the doc](https://x.example)"_s},
    });
}

TEST(PhrasingSentences, DaysForRescheduledTasks)
{
    const auto move = [](const char *date) { return actionOf("task.reschedule", "done", {{"title", "Call Bo"}, {"scheduled_date", date}}); };
    // The 10th is six days ahead and gets its weekday; the 11th is seven ahead, where Wednesday
    // would also name today, so it gets a date, as past days do. The timestamp for the 6th is
    // midnight UTC, still the 5th in New York, yet reads as Friday: a scheduled day is taken from
    // the text without a zone shift.
    expectSentences(phrasingIn(newYork), {
        {"today", move("2026-03-04"), u"Moved \u201CCall Bo\u201D to today"_s},
        {"tomorrow", move("2026-03-05"), u"Moved \u201CCall Bo\u201D to tomorrow"_s},
        {"two days ahead, a full timestamp", move("2026-03-06T00:00:00+00:00"), u"Moved \u201CCall Bo\u201D to Friday"_s},
        {"six days ahead", move("2026-03-10"), u"Moved \u201CCall Bo\u201D to Tuesday"_s},
        {"a week ahead", move("2026-03-11"), u"Moved \u201CCall Bo\u201D to Mar 11"_s},
        {"an earlier day", move("2026-03-01"), u"Moved \u201CCall Bo\u201D to Mar 1"_s},
        {"a date that does not read", move("06/03/2026"), u"Moved \u201CCall Bo\u201D"_s},
        {"no date", actionOf("task.reschedule", "proposed", {{"title", "Call Bo"}}), u"Move \u201CCall Bo\u201D"_s},
        {"a date in the result", actionOf("task.reschedule", "proposed", {{"title", "Call Bo"}},
                                          {{"result", {{"scheduled_date", "2026-03-05"}}}}),
         u"Move \u201CCall Bo\u201D to tomorrow"_s},
    });
}

TEST(PhrasingSentences, ReminderTimesInTheUsersZone)
{
    const auto remind = [](const char *status, Json payload) {
        payload["title"] = "Water the plants";
        return actionOf("task.remind", status, payload);
    };
    // Reminders are moments, so they do shift: 03:00 UTC on the 5th is 22:00 on the 4th in New
    // York, the same day as now, and the sentence leaves out the day word. A remind_at that does
    // not read falls back to the label.
    expectSentences(phrasingIn(newYork), {
        {"today at nine", remind("proposed", {{"remind_at", "2026-03-04T14:00:00+00:00"}}),
         u"Remind you at 9:00 AM: Water the plants"_s},
        {"late tonight in New York is tomorrow in UTC", remind("done", {{"remind_at", "2026-03-05 03:00:00+00"}}),
         u"Reminder at 10:00 PM: Water the plants"_s},
        {"tomorrow", remind("running", {{"remind_at", "2026-03-05T23:30:00.000Z"}}),
         u"Reminder tomorrow at 6:30 PM: Water the plants"_s},
        {"three days ahead", remind("proposed", {{"remind_at", "2026-03-07T14:00:00Z"}}),
         u"Remind you on Saturday at 9:00 AM: Water the plants"_s},
        {"a week ahead", remind("proposed", {{"remind_at", "2026-03-12T13:00:00Z"}}),
         u"Remind you on Mar 12 at 9:00 AM: Water the plants"_s},
        {"label instead of a time", remind("proposed", {{"remind_at", "soon"}, {"label", "after lunch"}}),
         u"Remind you at after lunch: Water the plants"_s},
        {"neither", actionOf("task.remind", "proposed"), u"Remind you: a task"_s},
        {"missed", remind("missed", {{"remind_at", "2026-03-04T14:00:00Z"}}),
         u"Missed reminder at 9:00 AM: Water the plants"_s},
        {"missed other kind", actionOf("task.create", "missed", {{"title", "Call Bo"}}),
         u"Added \u201CCall Bo\u201D to Actions"_s},
        {"failed", remind("failed", {{"remind_at", "2026-03-04T14:00:00Z"}}),
         u"Couldn't remind you at 9:00 AM: Water the plants"_s},
    });
    // Days are counted in the caller's zone: it is already Thursday in Tokyo.
    const TuvoAction thursday = remind("proposed", {{"remind_at", "2026-03-05T14:00:00Z"}});
    EXPECT_EQ(phrasingIn(newYork).text(thursday), u"Remind you tomorrow at 9:00 AM: Water the plants"_s);
    // Nine hours ahead of UTC, now is midnight on Thursday and the reminder 23:00 that same day,
    // so no day word is due.
    EXPECT_EQ(phrasingIn(u"Asia/Tokyo"_s).text(thursday), u"Remind you at 11:00 PM: Water the plants"_s);
    const QString deTime = Phrasing{{}, wednesdayMorning, newYork, QLocale(QLocale::German, QLocale::Germany)}
                               .text(remind("proposed", {{"remind_at", "2026-03-04T14:00:00Z"}}));
    EXPECT_EQ(deTime, u"Remind you at 09:00: Water the plants"_s) << "the locale's own clock";
}

TEST(PhrasingSentences, UnclearActionsQuoteTheUsersWords)
{
    // Skipped together with a last_error that starts with "ambiguous:" is what selects these
    // sentences.
    const auto unclear = [](Json payload, Json extra) {
        extra["last_error"] = "ambiguous: 2 matches";
        return actionOf("task.complete", "skipped", payload, extra);
    };
    // The reason counts when it is text in the payload; in the result, or as a number, it falls
    // back to asking about the task. A blank quote drops the colon and the quotation marks with
    // it.
    expectSentences(phrasingIn(newYork), {
        {"which task", unclear(Json::object(), {{"trigger_quote", "  done with the report\n"}}),
         u"Couldn't tell which task you meant: \u201Cdone with the report\u201D"_s},
        {"when", unclear({{"reason", "when"}}, {{"trigger_quote", "move it later"}}),
         u"Couldn't tell when you meant: \u201Cmove it later\u201D"_s},
        {"reason only in the result", unclear(Json::object(), {{"result", {{"reason", "when"}}}}),
         u"Couldn't tell which task you meant"_s},
        {"reason not text", unclear({{"reason", 1}}, {{"trigger_quote", " \n"}}), u"Couldn't tell which task you meant"_s},
    });
}

TEST(PhrasingSentences, TheStripAsksTheSameSentence)
{
    // Skipped for another reason than ambiguity, so it reads as an outcome.
    const TuvoAction action = actionOf("task.remind", "skipped", {{"remind_at", "2026-03-04T14:00:00Z"}},
                                       {{"last_error", "stale"}});
    EXPECT_EQ(ActionStripModel::text(action, {}, wednesdayMorning, newYork, QLocale(QLocale::English, QLocale::UnitedStates)),
              u"Reminder at 9:00 AM: a task"_s);
    // Days before now count negative, 2 March against 4 March giving -2, and get a date instead of
    // a weekday.
    EXPECT_EQ(phrasingIn(newYork).dayOffset(QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC)), -2);
    EXPECT_EQ(phrasingIn(newYork).dayName(QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC)), u"Mar 2"_s);
}

} // namespace
} // namespace quorvel::test
