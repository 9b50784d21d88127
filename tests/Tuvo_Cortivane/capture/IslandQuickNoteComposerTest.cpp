// The island's quick-note composer in virtual time over a held note service: the text and title that
// are stored, the failure that keeps the text, the 1.2 s just-saved period with Save disabled, the key
// focus taken and given back, and a save whose composer went first.
#include "capture/island/face/IslandQuickNoteComposerState.h"
#include "editing/EntryManualEditError.h"

#include "Gate.h"
#include "ManualClock.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

// What the composer handed to createNote, kept only when a save got past the gate without a
// failure, so an empty list means nothing was stored.
struct StoredNote
{
    QString title;
    QString text;
};

// Drives a real composer with fakes that all live in the fixture. A save calls store(), which
// parks on the gate, so a test can look at the saving state first; releasing the gate then runs
// the rest of the save before release() returns, and the checks need no event loop turn.
class IslandQuickNoteComposerTest : public ::testing::Test
{
protected:
    IslandQuickNoteComposerTest()
    {
        composer = makeComposer();
    }

    std::unique_ptr<IslandQuickNoteComposerState> makeComposer()
    {
        return std::make_unique<IslandQuickNoteComposerState>(IslandQuickNoteComposerState::Setup{
            .clock = &clock,
            .createNote = [this](QString title, QString text) { return store(std::move(title), std::move(text)); },
            .setIslandKeyFocus = [this](bool focus) { keyFocus.append(focus); },
        });
    }

    // Holds every save until the test releases it; then fails with `failure` if one is set.
    QCoro::Task<> store(QString title, QString text)
    {
        // The coroutine keeps its own copy, which shares its state with `held`: releasing `held`
        // resumes it, while giving `held` a new gate later leaves this wait alone.
        test::Gate gate = held;
        co_await gate;
        // Read after the wait, so the value at release decides the outcome, not the one at the
        // call.
        if (failure)
            std::rethrow_exception(failure);
        stored.push_back({std::move(title), std::move(text)});
    }

    void openAndType(const QString &text)
    {
        composer->open();
        // The caret arrives one event loop turn after open(); without this turn fieldFocused()
        // would not yet be true.
        QCoreApplication::processEvents();
        composer->setNoteText(text);
    }

    test::ManualClock clock;
    test::Gate held;
    std::exception_ptr failure;
    std::vector<StoredNote> stored;
    // Each value passed to setIslandKeyFocus, in call order, so a repeated or missing call shows
    // up as well as a wrong one.
    QList<bool> keyFocus;
    // Declared last so that it is destroyed first, while the clock, gate and lists its callbacks
    // use still exist.
    std::unique_ptr<IslandQuickNoteComposerState> composer;
};

TEST_F(IslandQuickNoteComposerTest, SavesTheTrimmedTextUnderItsFirstLineAndClosesForASecond)
{
    openAndType(u"  Buy milk\nand eggs  "_s);
    EXPECT_TRUE(composer->isOpen());
    EXPECT_TRUE(composer->fieldFocused()) << "the field takes the caret one turn after opening";
    EXPECT_EQ(keyFocus, QList<bool>{true});
    EXPECT_TRUE(composer->canSave());

    composer->save();
    EXPECT_TRUE(composer->isSaving());
    EXPECT_FALSE(composer->canSave());
    composer->save(); // a second press while the first runs
    held.release();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].title, u"Buy milk"_s);
    EXPECT_EQ(stored[0].text, u"Buy milk\nand eggs"_s);
    EXPECT_FALSE(composer->isOpen());
    EXPECT_EQ(composer->noteText(), QString());
    EXPECT_TRUE(composer->justSaved());
    EXPECT_FALSE(composer->fieldFocused());
    EXPECT_EQ(keyFocus, (QList<bool>{true, false}));

    // Reopened within the period: empty, and Save stays off even after typing.
    openAndType(u"next"_s);
    EXPECT_FALSE(composer->canSave());
    // The period is 1200 ms from the save: at 1199 it still blocks Save, and the 1 ms below ends
    // it.
    clock.advance(1199ms);
    EXPECT_TRUE(composer->justSaved());
    EXPECT_FALSE(composer->canSave());
    clock.advance(1ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(composer->justSaved());
    EXPECT_FALSE(composer->isSaving());
    EXPECT_TRUE(composer->canSave());
}

TEST_F(IslandQuickNoteComposerTest, AFailureKeepsTheTextAndShowsItsSentence)
{
    const struct
    {
        const char *name;
        std::exception_ptr error;
        QString message;
    } cases[] = {
        {"signed out", std::make_exception_ptr(EntryManualEditError::notAuthenticated()), u"Sign in to save this entry."_s},
        {"the store failed", std::make_exception_ptr(EntryManualEditError::network(u"The server answered with status 503"_s)),
         u"The server answered with status 503"_s},
        {"anything else", std::make_exception_ptr(std::runtime_error("boom")), u"Couldn't save note."_s},
    };
    for (const auto &c : cases) {
        // A fresh gate for each round, since the last one is already released. The composer is the
        // same throughout and stays open after each failure.
        held = test::Gate();
        failure = c.error;
        openAndType(u"Remember the keys"_s);
        composer->save();
        held.release();
        EXPECT_EQ(composer->saveError(), c.message) << c.name;
        EXPECT_EQ(composer->footerText(), c.message) << c.name;
        EXPECT_TRUE(composer->isOpen()) << c.name;
        EXPECT_EQ(composer->noteText(), u"Remember the keys"_s) << c.name;
        EXPECT_TRUE(composer->canSave()) << c.name;
        EXPECT_FALSE(composer->justSaved()) << c.name;
    }
    EXPECT_TRUE(stored.empty());

    // The note control closes and reopens: the text stays, the message goes.
    composer->toggle();
    EXPECT_FALSE(composer->isOpen());
    EXPECT_FALSE(composer->fieldFocused());
    composer->toggle();
    EXPECT_EQ(composer->noteText(), u"Remember the keys"_s);
    EXPECT_FALSE(composer->hasSaveError());
    EXPECT_EQ(composer->footerText(), u"Ctrl+↩ to save · ⎋ to cancel"_s);

    // Cancel after a failure forgets both.
    held = test::Gate();
    // `failure` still holds the last case's error, so this save fails too and gives cancel() both
    // a text and a message to clear.
    composer->save();
    held.release();
    ASSERT_TRUE(composer->hasSaveError());
    composer->cancel();
    EXPECT_FALSE(composer->isOpen());
    EXPECT_EQ(composer->noteText(), QString());
    EXPECT_FALSE(composer->hasSaveError());
    EXPECT_EQ(keyFocus.last(), false);
}

TEST_F(IslandQuickNoteComposerTest, BlankTextNeverSavesAndASpaceHidesOnlyThePlaceholder)
{
    openAndType(u" \n\t "_s);
    EXPECT_FALSE(composer->canSave());
    // The placeholder goes by the raw text, Save by the trimmed text: three blank characters hide
    // the one and still don't enable the other.
    EXPECT_FALSE(composer->showsPlaceholder());
    composer->save();
    EXPECT_FALSE(composer->isSaving());
    // Nothing waits on the gate, so the save stopped before it reached store().
    EXPECT_FALSE(held.isWaiting());
    composer->setNoteText(QString());
    EXPECT_TRUE(composer->showsPlaceholder());
}

TEST_F(IslandQuickNoteComposerTest, ALateResultOfAGoneComposerStillStoresButWritesNothing)
{
    openAndType(u"written as the island closed"_s);
    composer->save();
    // Taken before the composer is destroyed, so a focus call from its destructor would show up as
    // well as one from the late result.
    const QList<bool> focusBefore = keyFocus;
    // The save is still parked in store(), which belongs to the fixture, so it can finish without
    // the composer.
    composer.reset();
    held.release();
    ASSERT_EQ(stored.size(), 1u) << "the note is still stored";
    EXPECT_EQ(keyFocus, focusBefore) << "nothing of the gone composer acts";
    // Well past the 1.2 s period, so a timer left behind by the save would fire here.
    clock.advance(2s);
    QCoreApplication::processEvents();
}

} // namespace
} // namespace quorvel
