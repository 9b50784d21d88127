/*
 * Drives an autosave field through whole save cycles and checks what it reports after each step.
 * beginSave hands back the value to write, or nothing; finishSave closes that write and may hand
 * back a follow-up; decideIncoming weighs a copy from elsewhere against the saved value, the
 * remembered values and the caller's current value. The current value is passed in with each call,
 * so the order of calls and the argument given are what the cases vary.
 */
#include "notes/AutosaveField.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

using Field = AutosaveField<QString>;
using Decision = Field::IncomingDecision;

const QString stored = u"stored"_s;
const QString a = u"A"_s;
const QString b = u"B"_s;
const QString c = u"C"_s;

} // namespace

TEST(AutosaveFieldTest, HistoryLimitIsAtLeastTwoAndKeepsNewestDistinctValues)
{
    // Limits below two are raised to two, so 0 and 1 give the same history as 2.
    EXPECT_EQ(Field(stored, 0).historyLimit(), 2);
    EXPECT_EQ(Field(stored, 1).historyLimit(), 2);
    EXPECT_EQ(Field(stored, 2).historyLimit(), 2);
    EXPECT_EQ(Field(stored, 3).historyLimit(), 3);

    Field field(stored, 1);
    EXPECT_EQ(field.known(), QList<QString>{stored});
    // With the limit raised to 2, remembering A, B and C after the stored value pushes out the two
    // oldest and leaves B, C. Remembering B again moves it to the end instead of adding a second
    // copy.
    field.remember(a);
    field.remember(b);
    field.remember(c);
    EXPECT_EQ(field.known(), (QList<QString>{b, c}));
    field.remember(b);
    EXPECT_EQ(field.known(), (QList<QString>{c, b}));
}

TEST(AutosaveFieldTest, EditsDuringAWriteCoalesceIntoOneFollowUpWithTheNewestValue)
{
    Field field(stored, 32);
    EXPECT_EQ(field.beginSave(stored), std::nullopt);
    EXPECT_FALSE(field.isWriting());
    EXPECT_FALSE(field.isDirty(stored));

    EXPECT_EQ(field.beginSave(a), a);
    EXPECT_TRUE(field.isWriting());
    EXPECT_TRUE(field.isDirty(a));
    // While A is being written, beginSave gives nothing back and just notes that another save is
    // wanted. The half-typed text is not queued, because the follow-up takes the value passed to
    // finishSave.
    EXPECT_EQ(field.beginSave(u"A an"_s), std::nullopt);
    EXPECT_EQ(field.beginSave(b), std::nullopt);
    EXPECT_TRUE(field.saveRequestedWhileWriting());

    // B differs from the A just written, so it comes back as the next write and the field counts
    // as writing again at once. The caller owes another finishSave for it.
    EXPECT_EQ(field.finishSave(a, true, b), b);
    EXPECT_EQ(field.saved(), a);
    EXPECT_TRUE(field.isWriting());
    EXPECT_FALSE(field.saveRequestedWhileWriting());

    EXPECT_EQ(field.finishSave(b, true, b), std::nullopt);
    EXPECT_FALSE(field.isWriting());
    EXPECT_EQ(field.saved(), b);
    EXPECT_FALSE(field.isDirty(b));
    EXPECT_EQ(field.known(), (QList<QString>{stored, a, b}));
}

TEST(AutosaveFieldTest, PendingSaveEndsQuietlyWhenTheValueCameBackToTheWrittenOne)
{
    Field field(stored, 32);
    ASSERT_EQ(field.beginSave(a), a);
    EXPECT_EQ(field.beginSave(b), std::nullopt);
    // The request made for B is dropped because the current value equals the one just written.
    EXPECT_EQ(field.finishSave(a, true, a), std::nullopt);
    EXPECT_FALSE(field.isWriting());
    EXPECT_FALSE(field.saveRequestedWhileWriting());
}

TEST(AutosaveFieldTest, LateEchoesAreKeptOutAndNewsIsAdopted)
{
    Field field(stored, 32);
    ASSERT_EQ(field.beginSave(a), a);
    ASSERT_EQ(field.finishSave(a, true, a), std::nullopt);
    ASSERT_EQ(field.beginSave(b), b);
    ASSERT_EQ(field.finishSave(b, true, b), std::nullopt);

    // A is no longer the saved value, but it is in the history, so it counts as an echo.
    EXPECT_EQ(field.decideIncoming(a, b), Decision::keepLocal);
    EXPECT_EQ(field.decideIncoming(b, b), Decision::keepLocal);
    // C is new, yet the current value differs from the saved B, so the unsaved edit wins.
    EXPECT_EQ(field.decideIncoming(c, u"unsaved edit"_s), Decision::keepLocal);
    EXPECT_EQ(field.saved(), b);
    // Adopting changes state: C becomes the saved value and the newest remembered one.
    EXPECT_EQ(field.decideIncoming(c, b), Decision::adopt);
    EXPECT_EQ(field.saved(), c);
    EXPECT_EQ(field.known().last(), c);
    // Once adopted, the same copy arriving again is an echo.
    EXPECT_EQ(field.decideIncoming(c, c), Decision::keepLocal);
}

TEST(AutosaveFieldTest, NothingIsAdoptedWhileAWriteIsInFlight)
{
    Field field(stored, 32);
    ASSERT_EQ(field.beginSave(a), a);
    // The current value equals the saved one here, so it is the running write alone that blocks C.
    EXPECT_EQ(field.decideIncoming(c, stored), Decision::keepLocal);
    EXPECT_EQ(field.saved(), stored);
}

TEST(AutosaveFieldTest, FailedWriteKeepsTheEditTypedDuringItOwed)
{
    Field field(stored, 32);
    ASSERT_EQ(field.beginSave(a), a);
    EXPECT_EQ(field.beginSave(b), std::nullopt); // typed while A is being written

    // A failed write starts no follow-up and clears the request, leaving isDirty as the sign that
    // B is still unsaved.
    EXPECT_EQ(field.finishSave(a, false, b), std::nullopt);
    EXPECT_FALSE(field.isWriting());
    EXPECT_FALSE(field.saveRequestedWhileWriting());
    EXPECT_EQ(field.saved(), stored);
    // The owner sees that B still has to be saved, and a server copy does not overwrite it.
    EXPECT_TRUE(field.isDirty(b));
    EXPECT_EQ(field.decideIncoming(c, b), Decision::keepLocal);
    // The late echo of the failed A is not news either.
    EXPECT_EQ(field.decideIncoming(a, stored), Decision::keepLocal);
    EXPECT_EQ(field.saved(), stored);

    // The next save writes the newest value, not the failed one.
    EXPECT_EQ(field.beginSave(b), b);
    EXPECT_EQ(field.finishSave(b, true, b), std::nullopt);
    EXPECT_FALSE(field.isDirty(b));
}

TEST(AutosaveFieldTest, MarkSavedRecordsOutsideWrites)
{
    Field field(stored, 32);
    field.markSaved(c);
    EXPECT_EQ(field.saved(), c);
    EXPECT_EQ(field.known(), (QList<QString>{stored, c}));
    EXPECT_EQ(field.beginSave(c), std::nullopt);
    EXPECT_EQ(field.decideIncoming(stored, c), Decision::keepLocal);
}
