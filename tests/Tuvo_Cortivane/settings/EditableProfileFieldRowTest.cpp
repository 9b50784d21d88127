#include "Gate.h"
#include "ManualClock.h"

#include "settings/account/EditableProfileFieldRowState.h"
#include "support/QuorvelError.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test {
namespace {

// A save action that records each text and, while `hold` is set, waits at a gate; `failure` makes it throw.
struct RecordedSaves
{
    QStringList texts;
    bool hold = false;
    Gate gate;
    std::optional<QString> failure;

    // A plain function coroutine: a coroutine lambda would read its captures from a closure the row owns.
    static QCoro::Task<> save(RecordedSaves *self, QString text)
    {
        self->texts << text;
        if (self->hold)
            co_await self->gate;
        if (self->failure)
            throw QuorvelError(*self->failure);
    }

    EditableProfileFieldRowState::SaveAction action()
    {
        return [this](QString text) { return save(this, std::move(text)); };
    }
};

class EditableProfileFieldRowTest : public ::testing::Test
{
protected:
    ManualClock clock;
    RecordedSaves saves;
    EditableProfileFieldRowState row{u"Ann"_s, saves.action(), clock};

    void type(const QString &text)
    {
        row.setDraft(text);
        clock.advance(100ms);
    }
};

TEST_F(EditableProfileFieldRowTest, AValueReadWhileTypingWaitsForItsSaveKeepsTheTyping)
{
    row.appear();
    type(u"Ann B"_s);
    // The page's read on opening publishes another device's value while the typing waits.
    row.setCommitted(u"Annabel"_s);
    EXPECT_EQ(row.draft(), u"Ann B"_s);
    clock.advance(600ms);
    EXPECT_EQ(saves.texts, QStringList{u"Ann B"_s});
    // With nothing typed waiting, a read shows the stored value.
    row.setCommitted(u"Ann Bell"_s);
    EXPECT_EQ(row.draft(), u"Ann Bell"_s);
}

TEST_F(EditableProfileFieldRowTest, ABurstOfTypingIsOneSaveSixHundredMillisecondsAfterTheLastKey)
{
    row.appear();
    type(u"Ann a"_s);
    type(u"Ann ab"_s);
    row.setDraft(u"Ann abc"_s);
    clock.advance(599ms);
    EXPECT_TRUE(saves.texts.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(saves.texts, QStringList{u"Ann abc"_s});
    EXPECT_EQ(row.saveStateName(), u"saved"_s);
    clock.advance(1999ms);
    EXPECT_EQ(row.saveStateName(), u"saved"_s);
    clock.advance(1ms);
    EXPECT_EQ(row.saveStateName(), u"idle"_s);
}

TEST_F(EditableProfileFieldRowTest, TypingBackTheStoredValueSavesNothing)
{
    type(u"Anne"_s);
    row.setDraft(u"Ann"_s);
    clock.advance(5s);
    EXPECT_TRUE(saves.texts.isEmpty());
    EXPECT_EQ(row.saveStateName(), u"idle"_s);
}

TEST_F(EditableProfileFieldRowTest, AnOutsideValueWhileSavingIsIgnoredAndAdoptedAfterwards)
{
    saves.hold = true;
    row.setDraft(u"Anne  "_s);
    clock.advance(600ms);
    ASSERT_EQ(row.saveStateName(), u"saving"_s);
    // The reload inside the save publishes the trimmed value: the draft stays as typed.
    row.setCommitted(u"Anne"_s);
    EXPECT_EQ(row.draft(), u"Anne  "_s);
    saves.gate.release();
    EXPECT_EQ(row.saveStateName(), u"saved"_s);
    EXPECT_EQ(row.draft(), u"Anne  "_s);

    // Once the save has ended, a differing stored value replaces the draft and clears the status.
    row.setCommitted(u"Bea"_s);
    EXPECT_EQ(row.draft(), u"Bea"_s);
    EXPECT_EQ(row.saveStateName(), u"idle"_s);
    clock.advance(5s);
    EXPECT_EQ(saves.texts.size(), 1);
}

TEST_F(EditableProfileFieldRowTest, AFailureKeepsTheDraftAndItsSentenceUntilTheNextChange)
{
    saves.failure = u"The network is down."_s;
    row.setDraft(u"Annie"_s);
    clock.advance(600ms);
    EXPECT_EQ(row.saveStateName(), u"error"_s);
    EXPECT_EQ(row.errorMessage(), u"The network is down."_s);
    EXPECT_EQ(row.draft(), u"Annie"_s);
    clock.advance(5s);
    EXPECT_EQ(row.saveStateName(), u"error"_s);

    saves.failure.reset();
    row.setDraft(u"Anni"_s);
    clock.advance(600ms);
    EXPECT_EQ(saves.texts, (QStringList{u"Annie"_s, u"Anni"_s}));
    EXPECT_EQ(row.saveStateName(), u"saved"_s);
}

TEST(EditableProfileFieldRowLifetimeTest, ASaveOutlivesTheRowThatStartedIt)
{
    ManualClock clock;
    RecordedSaves saves;
    saves.hold = true;
    auto row = std::make_unique<EditableProfileFieldRowState>(u"Ann"_s, saves.action(), clock);
    row->setDraft(u"Anna"_s);
    clock.advance(600ms);
    ASSERT_TRUE(saves.gate.isWaiting());
    row.reset();
    saves.gate.release();
    EXPECT_EQ(saves.texts, QStringList{u"Anna"_s});
    EXPECT_FALSE(saves.gate.isWaiting());
}

TEST(EditableProfileFieldRowAppearTest, AnEmptyStoredValueShowsAnEmptyFieldAndSavesNothing)
{
    ManualClock clock;
    RecordedSaves saves;
    EditableProfileFieldRowState row(QString(), saves.action(), clock);
    row.appear();
    clock.advance(5s);
    EXPECT_EQ(row.draft(), QString());
    EXPECT_TRUE(saves.texts.isEmpty());
    EXPECT_EQ(row.saveStateName(), u"idle"_s);
}

} // namespace
} // namespace quorvel::test
