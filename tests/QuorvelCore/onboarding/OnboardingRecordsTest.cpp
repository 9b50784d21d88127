/*
 * Checks the fixed welcome texts and the record of a guest's first recording, without backend or
 * stored state. The copy tests build a WelcomeCopy for desktop or phone and look at where the key
 * names land and whether a greeting audio is attached. The note tests start from one valid note,
 * change a single field per case and expect validate() to accept it or throw, then check the JSON
 * form and the error sentences.
 */
#include "onboarding/GuestOnboardingNote.h"
#include "onboarding/WelcomeCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// Key names are woven into the message, the summary and two task titles, so the counts catch a
// place that was missed or filled twice.
TEST(WelcomeCopy, DesktopCopyNamesBothKeys)
{
    const WelcomeCopy copy = WelcomeCopy::make(WelcomePlatform::mac(u"Fn"_s, u"Ctrl+Shift+Space"_s));
    EXPECT_EQ(copy.message.count(u"Fn"_s), 1);
    EXPECT_TRUE(copy.message.contains(u"Hold Fn in any app"_s));
    EXPECT_EQ(copy.message.count(u"Press Ctrl+Shift+Space"_s), 2);
    EXPECT_TRUE(copy.message.startsWith(u"Welcome to Tuvo Cortivane on this computer."_s));
    EXPECT_TRUE(copy.message.endsWith(u" and tell me what's on your mind."_s));
    EXPECT_EQ(copy.summary.count(u"Hold Fn "_s), 1);
    EXPECT_EQ(copy.summary.count(u"Press Ctrl+Shift+Space"_s), 2);
    EXPECT_TRUE(copy.summary.startsWith(u"## What Tuvo Cortivane is\nYour space to offload your dodor: "_s));

    ASSERT_EQ(copy.tasks.size(), 5);
    EXPECT_EQ(copy.tasks.at(0), (WelcomeCopy::TaskCopy{u"Install Tuvo Cortivane"_s,
                                                       u"Done. The four steps below take about two minutes and cover everything."_s,
                                                       true}));
    EXPECT_EQ(copy.tasks.at(1).title, u"Hold Fn and dictate into any app"_s);
    EXPECT_EQ(copy.tasks.at(2).title, u"Press Ctrl+Shift+Space and capture a thought"_s);
    EXPECT_EQ(copy.tasks.at(3).title, u"Record your next call"_s);
    EXPECT_EQ(copy.tasks.at(4).title, u"Connect your Google Calendar"_s);
    for (qsizetype i = 1; i < 5; ++i)
        EXPECT_FALSE(copy.tasks.at(i).done) << i;
    // The audio is optional and empty on the desktop; the phone copy below has one.
    EXPECT_FALSE(copy.audio);

    // Empty key names are inserted as they are, with no replacement word. "Hold " and " in any
    // app" then meet, which gives the two spaces expected here.
    const WelcomeCopy blank = WelcomeCopy::make(WelcomePlatform::mac({}, {}));
    EXPECT_TRUE(blank.message.contains(u"Hold  in any app"_s));
    EXPECT_EQ(WelcomeCopy::make(WelcomePlatform::mac(u"Fn"_s, u"Ctrl+Shift+Space"_s)), copy);

    // With other keys the message and summary must change, while tasks 0, 3 and 4 name no key and
    // must stay identical. Tasks 1 and 2 are left out because their titles carry the keys.
    const WelcomeCopy other = WelcomeCopy::make(WelcomePlatform::mac(u"Alt"_s, u"Ctrl+N"_s));
    EXPECT_NE(other.message, copy.message);
    EXPECT_NE(other.summary, copy.summary);
    for (const int same : {0, 3, 4})
        EXPECT_EQ(other.tasks.at(same), copy.tasks.at(same));
}

TEST(WelcomeCopy, PhoneCopyCarriesTheGreeting)
{
    const WelcomeCopy copy = WelcomeCopy::make(WelcomePlatform::iPhone());
    // Has to be fatal, because the next line dereferences the optional.
    ASSERT_TRUE(copy.audio);
    EXPECT_EQ(*copy.audio, (WelcomeCopy::Audio{u"welcome/tuvo-welcome-v3.mp3"_s, 49.5}));
    EXPECT_TRUE(copy.summary.contains(u"offload your dodor \u2014 capture"_s));
    ASSERT_EQ(copy.tasks.size(), 5);
    EXPECT_TRUE(copy.tasks.at(0).done);
    EXPECT_EQ(copy.tasks.at(4).description, u"Open the \u2630 menu, top left, and connect. Tuvo then joins your calls and writes them up."_s);
}

// The baseline for the tests below. The values are given by position, so they must follow the
// field order of GuestOnboardingNote. It has to pass validate() unchanged; otherwise a refusing
// case would prove nothing about the field it alters.
GuestOnboardingNote validNote()
{
    return GuestOnboardingNote{QUuid::fromString(u"5f0e0c1a-0000-4000-8000-000000000001"_s),
                               QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC),
                               u"I need to call the printer about the flyers."_s,
                               u"Call the printer"_s,
                               u"A reminder to call the printer."_s,
                               {u"Call the printer"_s},
                               u"Who do I call?"_s,
                               u"The printer."_s,
                               12};
}

// Each case alters one field of a fresh valid note, so a refusal can be traced to that field.
TEST(GuestOnboardingNote, ValidityRule)
{
    struct Case
    {
        const char *name;
        // Applied to a copy of the valid note just before validation; the first case leaves it
        // untouched.
        std::function<void(GuestOnboardingNote &)> change;
        bool valid;
    };
    // The cases sit on both sides of each limit: 2 and 30.1 seconds pass, 1.9 and 30.2 do not. NaN
    // needs its own case because every ordered comparison with it is false, so a test for "too
    // short or too long" would let it through. The emoji is two code points and four UTF-16 units,
    // so 160 of them make a QString of 640 units; the title passes because visible characters are
    // counted. Trailing spaces count too: 159 letters and 2 spaces make 161.
    const QList<Case> cases = {
        {"as recorded", [](GuestOnboardingNote &) {}, true},
        {"2 seconds", [](GuestOnboardingNote &n) { n.duration = 2; }, true},
        {"30.1 seconds", [](GuestOnboardingNote &n) { n.duration = 30.1; }, true},
        {"1.9 seconds", [](GuestOnboardingNote &n) { n.duration = 1.9; }, false},
        {"30.2 seconds", [](GuestOnboardingNote &n) { n.duration = 30.2; }, false},
        {"not a number", [](GuestOnboardingNote &n) { n.duration = std::nan(""); }, false},
        {"blank transcript", [](GuestOnboardingNote &n) { n.transcript = u" \n\t"_s; }, false},
        {"6000-character transcript", [](GuestOnboardingNote &n) { n.transcript = QString(6000, u'a'); }, true},
        {"6001-character transcript", [](GuestOnboardingNote &n) { n.transcript = QString(6001, u'a'); }, false},
        {"160 emoji in the title", [](GuestOnboardingNote &n) { n.title = QString(u"👍🏽"_s).repeated(160); }, true},
        {"161-character title", [](GuestOnboardingNote &n) { n.title = QString(161, u'a'); }, false},
        {"length counted untrimmed", [](GuestOnboardingNote &n) { n.title = QString(159, u'a') + u"  "_s; }, false},
        {"2001-character summary", [](GuestOnboardingNote &n) { n.summary = QString(2001, u'a'); }, false},
        {"no tasks", [](GuestOnboardingNote &n) { n.tasks.clear(); }, true},
        {"five tasks", [](GuestOnboardingNote &n) { n.tasks = QStringList(5, u"t"_s); }, true},
        {"six tasks", [](GuestOnboardingNote &n) { n.tasks = QStringList(6, u"t"_s); }, false},
        {"blank task", [](GuestOnboardingNote &n) { n.tasks = {u" "_s}; }, false},
        {"301-character task", [](GuestOnboardingNote &n) { n.tasks = {QString(301, u'a')}; }, false},
        {"blank question", [](GuestOnboardingNote &n) { n.question = QString(); }, false},
        {"1001-character answer", [](GuestOnboardingNote &n) { n.answer = QString(1001, u'a'); }, false},
    };
    for (const Case &c : cases) {
        // A new note per case, so that changes do not pile up.
        GuestOnboardingNote note = validNote();
        c.change(note);
        if (c.valid) {
            EXPECT_NO_THROW(note.validate()) << c.name;
            continue;
        }
        try {
            note.validate();
            // Reached when validate() did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.name << " passed";
        } catch (const GuestOnboardingError &error) {
            // Every broken rule gives the same kind; the case name tells which one it was.
            EXPECT_EQ(error.kind(), GuestOnboardingErrorKind::invalidResult) << c.name;
        }
    }
}

// Nine keys stand for the nine fields of the note. The id is written in upper case although it was
// parsed from lower case, and reading it back gives an equal note because a QUuid compares by
// value, not by spelling.
TEST(GuestOnboardingNote, JsonAndSentences)
{
    const GuestOnboardingNote note = validNote();
    const Json json = note.toJson();
    EXPECT_EQ(json.size(), 9u);
    EXPECT_EQ(json.at("id"), "5F0E0C1A-0000-4000-8000-000000000001");
    EXPECT_EQ(GuestOnboardingNote::fromJson(json), note);
    // what() returns bytes, decoded here as UTF-8, while sentence() already returns a QString.
    EXPECT_EQ(QString::fromUtf8(GuestOnboardingError(GuestOnboardingErrorKind::differentAccount).what()),
              u"This recording is waiting to sync to the account that first claimed it."_s);
    EXPECT_EQ(GuestOnboardingError(GuestOnboardingErrorKind::alreadyImporting).sentence(),
              u"Your recording is already being saved."_s);
}

} // namespace
} // namespace quorvel
