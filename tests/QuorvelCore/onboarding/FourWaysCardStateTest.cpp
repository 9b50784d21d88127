/*
 * Checks what the four-ways card shows for a given state, and the texts around it. The state holds
 * the modes already used, a count of missing permissions and what is running, and rows() derives
 * each row's title, action, enabled flag and done mark from it. Nothing is stored in the rows, so
 * each case builds a state and compares the whole result. The last two tests cover the dictation
 * hint and the splitting of a shortcut text into key caps.
 */
#include "onboarding/FourWaysCardState.h"
#include "onboarding/FourWaysCopy.h"
#include "onboarding/ShortcutLabel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// One state and the values expected of its rows; the arrays share one index, which is the row's
// place in allFourWaysModes().
struct RowCase
{
    const char *what;
    FourWaysCardState state;
    // Title and enabled flag of the dictation, quick-note, call and meeting rows.
    std::array<QString, 4> titles;
    std::array<bool, 4> enabled;
    std::array<FourWaysAction, 4> actions;
};

TEST(FourWaysCardStateTest, RowsFollowTheMissingSetupAndWhatRuns)
{
    using A = FourWaysAction;
    // The quick note and meeting actions are toggles, so they stay the same while recording and
    // only the title changes. A call has separate actions for start and end.
    const std::array<FourWaysAction, 4> idle{A::openTryField, A::toggleQuickNote, A::startCall, A::toggleMeeting};
    const std::array<FourWaysAction, 4> fix{A::fixPermission, A::toggleQuickNote, A::startCall, A::toggleMeeting};
    const std::array<FourWaysAction, 4> call{A::openTryField, A::toggleQuickNote, A::endCall, A::toggleMeeting};
    // The state lists the used modes, the missing permission count, then whether a quick note
    // records, a meeting records and a call runs. While one of these runs its own button stays
    // enabled, because it is the way to stop, and the other two are disabled. Dictation stays
    // enabled throughout. A missing permission changes only the dictation row, even during a call.
    const QList<RowCase> cases = {
        {"nothing missing or running", {{}, 0, false, false, false},
         {u"Try it"_s, u"Record one"_s, u"Call Tuvo"_s, u"Start recording"_s}, {true, true, true, true}, idle},
        {"a negative count is nothing missing", {{}, -1, false, false, false},
         {u"Try it"_s, u"Record one"_s, u"Call Tuvo"_s, u"Start recording"_s}, {true, true, true, true}, idle},
        {"one missing", {{}, 1, false, false, false},
         {u"Needs one permission"_s, u"Record one"_s, u"Call Tuvo"_s, u"Start recording"_s}, {true, true, true, true}, fix},
        {"two missing", {{}, 2, false, false, false},
         {u"Needs two permissions"_s, u"Record one"_s, u"Call Tuvo"_s, u"Start recording"_s}, {true, true, true, true}, fix},
        {"more than two reads as two", {{}, 3, false, false, false},
         {u"Needs two permissions"_s, u"Record one"_s, u"Call Tuvo"_s, u"Start recording"_s}, {true, true, true, true}, fix},
        {"a quick note records", {{}, 0, true, false, false},
         {u"Try it"_s, u"Stop"_s, u"Call Tuvo"_s, u"Start recording"_s}, {true, true, false, false}, idle},
        {"a meeting records", {{}, 0, false, true, false},
         {u"Try it"_s, u"Record one"_s, u"Call Tuvo"_s, u"Stop recording"_s}, {true, false, false, true}, idle},
        {"on a call", {{}, 2, false, false, true},
         {u"Needs two permissions"_s, u"Record one"_s, u"End call"_s, u"Start recording"_s}, {true, false, true, false},
         {A::fixPermission, A::toggleQuickNote, A::endCall, A::toggleMeeting}},
        {"on a call with nothing missing", {{}, 0, false, false, true},
         {u"Try it"_s, u"Record one"_s, u"End call"_s, u"Start recording"_s}, {true, false, true, false}, call},
    };
    const QList<FourWaysMode> order = allFourWaysModes();
    for (const RowCase &c : cases) {
        const QList<FourWaysRow> rows = c.state.rows();
        // Stops the test here, because the loop below reads four rows by index.
        ASSERT_EQ(rows.size(), 4) << c.what;
        for (int at = 0; at < 4; ++at) {
            EXPECT_EQ(rows.at(at).mode, order.at(at)) << c.what;
            EXPECT_EQ(rows.at(at).buttonTitle, c.titles[size_t(at)]) << c.what << " row " << at;
            EXPECT_EQ(rows.at(at).isEnabled, c.enabled[size_t(at)]) << c.what << " row " << at;
            EXPECT_EQ(rows.at(at).action, c.actions[size_t(at)]) << c.what << " row " << at;
            // The cases have no used modes, so running something alone must not mark a row as
            // done.
            EXPECT_FALSE(rows.at(at).isDone) << c.what;
        }
    }
}

TEST(FourWaysCardStateTest, UsedModesAreDoneWhateverRuns)
{
    for (const bool onCall : {false, true}) {
        // Quick note and meeting are used, which are rows 1 and 3. The missing permission and the
        // call change titles and enabled flags, but not the done marks.
        FourWaysCardState state{{FourWaysMode::quickNote, FourWaysMode::meeting}, 1, false, false, onCall};
        const QList<FourWaysRow> rows = state.rows();
        EXPECT_FALSE(rows.at(0).isDone);
        EXPECT_TRUE(rows.at(1).isDone);
        EXPECT_FALSE(rows.at(2).isDone);
        EXPECT_TRUE(rows.at(3).isDone);
        // A row made on its own must equal the one in the list, so both ways have to follow the
        // same rules.
        EXPECT_EQ(rows.at(1), FourWaysRow::make(FourWaysMode::quickNote, state));
    }
}

TEST(FourWaysCopyTest, DictationHintForAHeldKeyAndForAShortcut)
{
    // The flag picks the wording: a held key is talked over while down, a shortcut is pressed once
    // to start and once to stop.
    EXPECT_EQ(FourWaysCopy::dictationHint(u"Right Super"_s, true), u"Hold Right Super and talk. Your words land here."_s);
    EXPECT_EQ(FourWaysCopy::dictationHint(u"Meta+Shift+D"_s, false),
              u"Press Meta+Shift+D, talk, press again. Your words land here."_s);
    EXPECT_EQ(QString::fromUtf16(FourWaysCopy::title), u"Four ways to talk to Tuvo"_s);
}

TEST(ShortcutLabelTest, KeyCapsOfDisplayTexts)
{
    // Meta is shown as Super. A plus sign is both separator and possible key, so "Ctrl++" has to
    // give Ctrl and "+", and a lone "+" is a key. "Right Super" contains a modifier's name but is
    // not split at the space. An empty label gives one empty cap, not an empty list.
    const QList<QPair<QString, QStringList>> cases = {
        {u"Meta+Shift+D"_s, {u"Super"_s, u"Shift"_s, u"D"_s}},
        {u"—"_s, {u"—"_s}},
        {u"Ctrl+Super"_s, {u"Super"_s, u"Ctrl"_s}},
        // The caps keep the fixed modifier order, not the label's.
        {u"Shift+Alt+Ctrl+Meta+F5"_s, {u"Super"_s, u"Ctrl"_s, u"Alt"_s, u"Shift"_s, u"F5"_s}},
        {u"Ctrl++"_s, {u"Ctrl"_s, u"+"_s}},
        {u"Alt+Space"_s, {u"Alt"_s, u"Space"_s}},
        // A key name without a modifier is one cap, unchanged.
        {u"Right Super"_s, {u"Right Super"_s}},
        {u"F13"_s, {u"F13"_s}},
        {u"+"_s, {u"+"_s}},
        {QString(), {QString()}},
    };
    for (const auto &[label, caps] : cases)
        EXPECT_EQ(ShortcutLabel::keyCaps(label), caps) << label.toStdString();
}

} // namespace
} // namespace quorvel::test
