/*
 * Follows assistant actions from JSON rows to what the user sees. Rows become actions,
 * ActionStripModel::build sorts them into done lines and one pending card, TuvoStripState gives
 * each line a symbol and an emphasis, and TuvoPillSummary condenses that state into counts, short
 * texts and a spoken label. The helpers at the top build the actions with a fixed time, zone and
 * locale, so the expected texts and the undo window do not depend on the machine. The last test
 * covers the type size at which the undo chip changes its layout.
 */
#include "assistant/ActionStripModel.h"
#include "assistant/TuvoPillSummary.h"
#include "assistant/TuvoStripState.h"
#include "assistant/TuvoUndoChipLayout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using State = ActionStripModel::DoneLine::State;
using Emphasis = TuvoStripState::Row::Emphasis;
using Attention = TuvoPillSummary::Attention;

// Stands for now throughout: creation times are counted back from it and the model is built with
// it, so an age in seconds is exact.
const QDateTime stripNow(QDate(2026, 3, 4), QTime(15, 0), Qt::UTC);

// Pads the number with zeros to 12 decimal digits, so 12 ends in 000000000012. With equal widths
// the ids sort as text in the same order as their numbers.
QUuid idNumber(int n)
{
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_s.arg(n, 12, 10, QLatin1Char('0')));
}

// An action created `age` seconds before now (none for no creation time).
TuvoAction stripAction(int n, const char *kind, const char *status, std::optional<qint64> age = 3600, Json extra = {})
{
    // The title carries the same number as the id, so an expected text such as Task 9 names its
    // action.
    Json row{{"id", lowerText(idNumber(n)).toStdString()}, {"kind", kind}, {"status", status},
             {"payload", {{"title", "Task " + std::to_string(n)}}}};
    // Without an age the field is left out entirely, not set to null. A negative age puts the
    // creation after now.
    if (age)
        row["created_at"] = stripNow.addSecs(-*age).toString(Qt::ISODateWithMs).toStdString();
    // The default for extra is a JSON null, which update would reject by throwing, hence the
    // check. Keys are replaced whole, so an extra payload would take the place of the title.
    if (extra.is_object())
        row.update(extra);
    return TuvoAction::fromJson(row);
}

// Fixing the zone and the locale as well as the time keeps the wording the same on every machine.
ActionStripModel buildStrip(const QList<TuvoAction> &actions)
{
    return ActionStripModel::build(actions, {}, stripNow, u"UTC"_s, QLocale(QLocale::English, QLocale::UnitedStates));
}

// All thirteen actions have the same age, so they are ordered by id. Seven become done lines and
// number 1 goes to the card. The other five appear nowhere: 7 and 8 are skipped without an error
// that starts with lower-case ambiguous, 11 is queued, and 12 and 13 are of a kind the strip does
// not show.
TEST(ActionStripModelTest, PlacesEveryStatus)
{
    const Json undoRecord{{"undo", Json::object()}};
    const ActionStripModel model = buildStrip({
        stripAction(1, "task.create", "proposed"),
        stripAction(2, "task.complete", "running"),
        stripAction(3, "task.complete", "done", 3600, undoRecord),
        stripAction(4, "task.reschedule", "undoing", 3600, undoRecord),
        stripAction(5, "task.create", "undone"),
        stripAction(6, "task.complete", "skipped", 3600, {{"last_error", "ambiguous: two match"}}),
        stripAction(7, "task.complete", "skipped", 3600, {{"last_error", "Ambiguous"}}),
        stripAction(8, "task.complete", "skipped"),
        stripAction(9, "task.create", "failed"),
        stripAction(10, "task.remind", "missed"),
        stripAction(11, "task.create", "queued"),
        stripAction(12, "task.delete", "done"),
        stripAction(13, "task.delete", "proposed"),
    });
    struct Expected { int n; State state; bool canUndo; bool canDismiss; };
    // Undo needs both the done status and an undo record: 3 has both, while 4 has the record but
    // is already undoing. Only a missed reminder can be dismissed.
    const std::vector<Expected> expected = {
        {2, State::working, false, false}, {3, State::done, true, false},    {4, State::undoing, false, false},
        {5, State::undone, false, false},  {6, State::ambiguous, false, false}, {9, State::failed, false, false},
        {10, State::missed, false, true},
    };
    // Stops here on a wrong count, since the loop indexes the lines by the expected table.
    ASSERT_EQ(model.doneLines.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ActionStripModel::DoneLine &line = model.doneLines[qsizetype(i)];
        EXPECT_EQ(line.id, idNumber(expected[i].n));
        EXPECT_EQ(line.state, expected[i].state) << expected[i].n;
        EXPECT_EQ(line.canUndo, expected[i].canUndo) << expected[i].n;
        EXPECT_EQ(line.canDismiss, expected[i].canDismiss) << expected[i].n;
    }
    ASSERT_TRUE(model.pending);
    EXPECT_EQ(model.pending->ids(), QList<QUuid>{idNumber(1)});
    EXPECT_EQ(model.pending->title(), u"Tuvo wants to do 1 thing"_s);
    EXPECT_EQ(model.pending->items.first().text, u"Add \u201CTask 1\u201D to Actions"_s);
    // Indexes here are places in the list of lines, not action numbers: 4 is action 6 and 5 is
    // action 9.
    EXPECT_EQ(model.doneLines[4].text, u"Couldn't tell which task you meant"_s);
    EXPECT_EQ(model.doneLines[5].text, u"Couldn't add \u201CTask 9\u201D to Actions"_s);
    EXPECT_FALSE(model.isEmpty());
}

// Oldest first, with actions lacking a creation time ahead of the rest. Among the lines, 11 is 600
// seconds old and 3 is 60, so the order is 2, 11, 3, where ids alone would give 2, 3, 11. The
// pending card follows the same rule on its own list.
TEST(ActionStripModelTest, OrdersByCreationThenIdText)
{
    const ActionStripModel model = buildStrip({
        stripAction(3, "task.create", "done", 60),
        stripAction(12, "task.create", "proposed", 600),
        stripAction(2, "task.create", "done", std::nullopt),
        stripAction(11, "task.create", "done", 600),
        stripAction(1, "task.create", "proposed", 60),
        stripAction(4, "task.create", "proposed", std::nullopt),
    });
    QList<QUuid> lines;
    for (const ActionStripModel::DoneLine &line : model.doneLines)
        lines.append(line.id);
    EXPECT_EQ(lines, (QList<QUuid>{idNumber(2), idNumber(11), idNumber(3)}));
    ASSERT_TRUE(model.pending);
    EXPECT_EQ(model.pending->ids(), (QList<QUuid>{idNumber(4), idNumber(12), idNumber(1)}));
    EXPECT_EQ(model.pending->title(), u"Tuvo wants to do 3 things"_s);
}

TEST(ActionStripModelTest, UndoWindowAndEmptyModels)
{
    const Json undoRecord{{"undo", {{"prev", {{"scheduled_date", "2026-03-04"}}}}}};
    // Builds a strip from a single done action and reads its only line. first() needs that line to
    // exist, so the kind and status used here must be ones the strip shows.
    const auto undoable = [&](int n, std::optional<qint64> age, Json extra) {
        return buildStrip({stripAction(n, "task.complete", "done", age, extra)}).doneLines.first().canUndo;
    };
    EXPECT_TRUE(undoable(1, 86340, undoRecord)) << "23 h 59 min";
    // The window is open for less than 86400 seconds, so an action exactly one day old can no
    // longer be undone.
    EXPECT_FALSE(undoable(2, 86400, undoRecord)) << "exactly a day";
    EXPECT_TRUE(undoable(3, -120, undoRecord)) << "created after now";
    // Without a creation time the age is unknown and undo is withheld, even though the undo record
    // is there.
    EXPECT_FALSE(undoable(4, std::nullopt, undoRecord));
    EXPECT_FALSE(undoable(5, 60, Json::object()));

    EXPECT_TRUE(buildStrip({}).isEmpty());
    // A proposed action of a kind the strip does not show must not leave a card with no items
    // behind. The result equals a default model.
    const ActionStripModel unknownOnly = buildStrip({stripAction(1, "task.delete", "proposed")});
    EXPECT_TRUE(unknownOnly.isEmpty());
    EXPECT_FALSE(unknownOnly.pending) << "no empty card";
    EXPECT_EQ(unknownOnly, ActionStripModel{});
}

// A row normally shows the symbol of its action's kind, and undone ones are struck through.
// Failed, missed and ambiguous rows show a symbol for their state instead and are quiet, so the
// failed reminder has an exclamation mark and not the bell.
TEST(TuvoStripStateTest, RowsCarrySymbolsAndEmphasis)
{
    const ActionStripModel model = buildStrip({
        stripAction(1, "task.create", "done"),
        stripAction(2, "task.complete", "undone"),
        stripAction(3, "task.reschedule", "running"),
        stripAction(4, "task.remind", "failed"),
        stripAction(5, "task.remind", "missed"),
        stripAction(6, "task.complete", "skipped", 3600, {{"last_error", "ambiguous"}}),
        stripAction(7, "handoff.ai", "undoing"),
        stripAction(8, "task.remind", "proposed", 3600, {{"trigger_quote", "remind me at 5"}}),
    });
    const TuvoStripState state(model);
    struct Expected { const char *symbol; Emphasis emphasis; };
    const std::vector<Expected> expected = {
        {"plus.circle", Emphasis::normal},           {"checkmark.circle", Emphasis::struck},
        {"calendar", Emphasis::normal},              {"exclamationmark.circle", Emphasis::quiet},
        {"bell.slash", Emphasis::quiet},             {"questionmark.circle", Emphasis::quiet},
        {"paperplane", Emphasis::normal},
    };
    // Only the first seven actions give rows. The proposed eighth goes to the card, checked below.
    ASSERT_EQ(state.rows.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(state.rows[qsizetype(i)].systemImage, QString::fromUtf8(expected[i].symbol));
        EXPECT_EQ(state.rows[qsizetype(i)].emphasis, expected[i].emphasis) << expected[i].symbol;
        EXPECT_EQ(state.rows[qsizetype(i)].text, model.doneLines[qsizetype(i)].text);
    }
    // A handoff that is being undone still opens. A failed one does not, as the end of this test
    // shows.
    EXPECT_TRUE(state.rows[6].opensHandoff());
    EXPECT_FALSE(state.rows[0].opensHandoff());
    ASSERT_TRUE(state.card);
    EXPECT_EQ(state.card->title, u"Tuvo wants to do 1 thing"_s);
    // An item keeps the action's id and text, along with the quote that triggered it when the row
    // has one.
    EXPECT_EQ(state.card->items, (QList<TuvoStripState::Item>{{idNumber(8), model.pending->items.first().text,
                                                               u"remind me at 5"_s}}));
    // The other two reminders here are failed and missed, which do not count, so the answer comes
    // from the proposed one on the card.
    EXPECT_TRUE(state.mentionsReminder) << "a waiting reminder counts";
    EXPECT_EQ(TuvoStripState::symbol(TuvoActionKind::taskRemind), u"bell"_s);
    EXPECT_EQ(TuvoStripState::symbol(TuvoActionKind::unknown), u"sparkles"_s);

    // A reminder counts only while it stands or is under way: done and running do, while failed,
    // undone, missed and undoing do not.
    for (const char *status : {"failed", "undone", "missed", "undoing"})
        EXPECT_FALSE(TuvoStripState(buildStrip({stripAction(1, "task.remind", status)})).mentionsReminder) << status;
    for (const char *status : {"done", "running"})
        EXPECT_TRUE(TuvoStripState(buildStrip({stripAction(1, "task.remind", status)})).mentionsReminder) << status;
    TuvoStripState handoffFailed(buildStrip({stripAction(1, "handoff.ai", "failed")}));
    EXPECT_FALSE(handoffFailed.rows.first().opensHandoff());
}

// Builds a state with the given numbers of rows. No waiting value means no card, while 0 means a
// card without items, a state the model never produces by itself and so one that has to be put
// together here.
TuvoStripState stateWith(int standing, int failed, int undone, std::optional<int> waiting)
{
    QList<TuvoAction> actions;
    // One counter runs through the three loops, so each action has its own id.
    int n = 1;
    for (int i = 0; i < standing; ++i)
        actions.append(stripAction(n++, "task.create", "done"));
    for (int i = 0; i < failed; ++i)
        actions.append(stripAction(n++, "task.create", "failed"));
    for (int i = 0; i < undone; ++i)
        actions.append(stripAction(n++, "task.create", "undone"));
    TuvoStripState state(buildStrip(actions));
    if (waiting) {
        state.card = TuvoStripState::Card{u"Tuvo wants to do"_s, {}};
        // Ids start at 100 to stay clear of the rows' ids, which begin at 1.
        for (int i = 0; i < *waiting; ++i)
            state.card->items.append({idNumber(100 + i), u"Add a task to Actions"_s, std::nullopt});
    }
    return state;
}

// Waiting outranks notifications off, which outranks failures. The total adds up standing, failed,
// undone and waiting: two standing, one failed and one waiting give 4, with a done count of 2. A
// card without items waits for nothing, so it does not outrank notifications off.
TEST(TuvoPillSummaryTest, CountsTextsAndLabels)
{
    struct Case
    {
        const char *name;
        TuvoStripState state;
        bool notificationsOff;
        Attention attention;
        int doneCount;
        int totalCount;
        bool visible;
        std::optional<QString> badge;
        std::optional<QString> text;
        QString compact;
        QString count;
        QString label;
    };
    // With nothing needing attention the texts use the total, so three standing and one undone
    // show 4. Otherwise the badge gives the done count, or is absent when that is 0, and the count
    // text falls back to the number waiting or failed. With notifications off the count text is
    // empty. Visibility follows the state, not the total, so an empty card still shows the pill
    // with 0.
    const std::vector<Case> cases = {
        {"nothing", TuvoStripState::empty, false, Attention::none(), 0, 0, false, u"0"_s, std::nullopt, u"0"_s, u"0"_s,
         u"Tuvo did 0 things on this note"_s},
        {"an empty card", stateWith(0, 0, 0, 0), false, Attention::none(), 0, 0, true, u"0"_s, std::nullopt, u"0"_s,
         u"0"_s, u"Tuvo did 0 things on this note"_s},
        {"an empty card, notifications off", stateWith(0, 0, 0, 0), true, Attention::notificationsOff(), 0, 0, true,
         std::nullopt, u"Turn on notifications"_s, u"Turn on notifications"_s, QString(),
         u"On this note, notifications are off for a Tuvo reminder"_s},
        {"one standing, one waiting", stateWith(1, 0, 0, 1), false, Attention::waiting(1), 1, 2, true, u"1 done"_s,
         u"1 to approve"_s, u"1 \u00B7 1 to approve"_s, u"1"_s,
         u"Tuvo did 1 thing on this note, 1 waiting for your approval"_s},
        {"waiting beats notifications off", stateWith(2, 1, 0, 1), true, Attention::waiting(1), 2, 4, true, u"2 done"_s,
         u"1 to approve"_s, u"2 \u00B7 1 to approve"_s, u"1"_s,
         u"Tuvo did 2 things on this note, 1 waiting for your approval"_s},
        {"only waiting", stateWith(0, 0, 0, 3), false, Attention::waiting(3), 0, 3, true, std::nullopt,
         u"3 to approve"_s, u"3 to approve"_s, u"3"_s, u"Tuvo has 3 things waiting for your approval on this note"_s},
        {"notifications off beats failures", stateWith(1, 2, 0, std::nullopt), true, Attention::notificationsOff(), 1, 3,
         true, u"1 done"_s, u"Turn on notifications"_s, u"1 \u00B7 Turn on notifications"_s, QString(),
         u"Tuvo did 1 thing on this note, notifications are off for a reminder"_s},
        {"only an undone row", stateWith(0, 0, 1, std::nullopt), false, Attention::none(), 0, 1, true, u"1"_s,
         std::nullopt, u"1"_s, u"1"_s, u"Tuvo did 1 thing on this note"_s},
        {"two failed", stateWith(0, 2, 0, std::nullopt), false, Attention::failed(2), 0, 2, true, std::nullopt,
         u"2 didn't work"_s, u"2 didn't work"_s, u"2"_s, u"On this note, 2 Tuvo actions didn't work"_s},
        {"one failed", stateWith(0, 1, 0, std::nullopt), false, Attention::failed(1), 0, 1, true, std::nullopt,
         u"1 didn't work"_s, u"1 didn't work"_s, u"1"_s, u"On this note, 1 Tuvo action didn't work"_s},
        {"two failed, one standing", stateWith(1, 2, 0, std::nullopt), false, Attention::failed(2), 1, 3, true,
         u"1 done"_s, u"2 didn't work"_s, u"1 \u00B7 2 didn't work"_s, u"1"_s,
         u"Tuvo did 1 thing on this note, 2 didn't work"_s},
        {"all standing", stateWith(3, 0, 1, std::nullopt), false, Attention::none(), 3, 4, true, u"4"_s, std::nullopt,
         u"4"_s, u"4"_s, u"Tuvo did 4 things on this note"_s},
    };
    for (const Case &c : cases) {
        // Adds the case name to each failure message, since the checks in the loop are shared by
        // all rows.
        SCOPED_TRACE(c.name);
        const TuvoPillSummary pill(c.state, c.notificationsOff);
        EXPECT_EQ(pill.attention, c.attention);
        EXPECT_EQ(pill.doneCount, c.doneCount);
        EXPECT_EQ(pill.totalCount, c.totalCount);
        EXPECT_EQ(pill.isVisible, c.visible);
        EXPECT_EQ(pill.badgeText(), c.badge);
        EXPECT_EQ(pill.text(), c.text);
        EXPECT_EQ(pill.compactText(), c.compact);
        EXPECT_EQ(pill.countText(), c.count);
        EXPECT_EQ(pill.accessibilityLabel(), c.label);
        // Waiting approvals and disabled notifications ask the user to do something. Failures are
        // only reported, so they do not count as needing action.
        const bool needs = c.attention.kind == Attention::Kind::waiting || c.attention.kind == Attention::Kind::notificationsOff;
        EXPECT_EQ(pill.needsAction(), needs);
    }
    EXPECT_EQ(TuvoPillSummary::accessibilityHint, u"Shows what Tuvo did"_s);
    EXPECT_TRUE(TuvoStripState::empty.isEmpty());
    EXPECT_FALSE(stateWith(0, 0, 0, 0).isEmpty()) << "a card without items still counts";
    // The number is part of the comparison, so the attention check in the loop tests the count as
    // well as the kind.
    EXPECT_NE(Attention::waiting(1), Attention::waiting(2));
}

// The line starts with the sign. The middle dot appears only between a badge and a text, and the
// bullet only before a text that asks for action. So three done and two waiting give both, while
// one done and two failed give the middle dot alone.
TEST(TuvoPillSummaryTest, PillLineJoinsSignBadgeSeparatorDotAndText)
{
    struct Case
    {
        const char *name;
        TuvoStripState state;
        bool notificationsOff;
        QString line;
    };
    const std::vector<Case> cases = {
        {"three done, two waiting", stateWith(3, 0, 0, 2), false, u"\u2726 3 done \u00B7 \u2022 2 to approve"_s},
        {"failed with badge and text has no dot", stateWith(1, 2, 0, std::nullopt), false,
         u"\u2726 1 done \u00B7 2 didn't work"_s},
        {"none gives the total alone", stateWith(3, 0, 1, std::nullopt), false, u"\u2726 4"_s},
        {"text without badge has no separator", stateWith(0, 0, 0, 0), true, u"\u2726 \u2022 Turn on notifications"_s},
        {"waiting without badge", stateWith(0, 0, 0, 3), false, u"\u2726 \u2022 3 to approve"_s},
        {"failed without badge", stateWith(0, 1, 0, std::nullopt), false, u"\u2726 1 didn't work"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TuvoPillSummary(c.state, c.notificationsOff).pillLine(), c.line);
    }
}

// The function takes a scale relative to the default 17 points, not a size. 22.9 points is about
// 1.347 and stays small, while 23 is about 1.353 and counts as large, so the limit lies between
// those two.
TEST(TuvoUndoChipLayoutTest, LargeTypeFromXxxLargeUp)
{
    struct Case { double bodyPoints; bool large; };
    // Body sizes of the standard type sizes (17 is the default) and two accessibility sizes.
    for (const Case &c : std::vector<Case>{{14, false}, {17, false}, {19, false}, {21, false}, {22.9, false},
                                           {23, true}, {28, true}, {53, true}})
        EXPECT_EQ(TuvoUndoChipLayout::usesLargeTypeLayout(c.bodyPoints / 17.0), c.large) << c.bodyPoints;
}

} // namespace
} // namespace quorvel::test
