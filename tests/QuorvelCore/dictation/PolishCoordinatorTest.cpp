/*
 * Drives a PolishCoordinator through complete runs, with its services replaced by lambdas that
 * read scripts and write to recording fields of the fixture. A test fills the scripts of selection
 * reads and replies, starts a run, moves the manual clock by hand, and then checks the phase, the
 * recorded texts and the reports. A run that pastes reads the selection twice, once at the start
 * and once just before the paste, so its script needs two grabs. Time passes only when a test
 * advances the clock, which lets the cards' display times be checked to the millisecond. The last
 * test covers the fixed demonstration cards and the hand-over to a probe.
 */
#include "Gate.h"
#include "ManualClock.h"
#include "TaskRunner.h"

#include "ai/OpenAIError.h"
#include "dictation/DictationRecord.h"
#include "dictation/PolishCoordinator.h"
#include "support/UuidSource.h"
#include "support/WithTimeout.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <deque>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test::polishing {
namespace {

using Phase = PolishCoordinator::Phase;
using Kind = PolishCoordinator::FailureKind;
using Reason = DictationFallbackReason;

// The grabber, the copy edit and the insertion answer after scripted stretches of virtual time.
class PolishCoordinatorTest : public ::testing::Test
{
protected:
    // One scripted read of the selection. An empty optional means that nothing could be read,
    // which differs from a selection holding only blanks.
    struct Grab
    {
        std::chrono::milliseconds after;
        std::optional<QString> text;
    };
    // One scripted answer of the copy edit. When an error is set it is thrown after the delay and
    // the text is ignored.
    struct Reply
    {
        std::chrono::milliseconds after;
        QString text;
        std::exception_ptr error;
    };

    PolishCoordinatorTest()
    {
        PolishCoordinator::Services services;
        services.isAuthenticated = [this] { return signedIn; };
        services.isTrusted = [this] { return trusted; };
        services.promptForAccessibility = [this] { ++prompts; };
        services.frontmostApp = [this] { return front; };
        // The script entry is taken before the sleep, so entries go to reads in the order the
        // reads start, even if a later one finishes first. With the script used up, a read answers
        // after 0 ms with no text.
        services.grabSelection = [this]() -> QCoro::Task<std::optional<QString>> {
            const Grab grab = grabs.empty() ? Grab{0ms, std::nullopt} : grabs.front();
            if (!grabs.empty())
                grabs.pop_front();
            // Counted before the wait, so that once this read has finished, the clipboard question
            // below is asked about the number of this read, starting at 1.
            ++grabCount;
            co_await clock.sleep(grab.after);
            co_return grab.text;
        };
        services.grabFoundClipboardBusy = [this] { return busyGrabs.contains(grabCount); };
        // Records the exact text handed to the copy edit, then takes the next reply in call order.
        // With no reply scripted the text comes back unchanged, which the coordinator treats as
        // already clean.
        services.polish = [this](QString text) -> QCoro::Task<QString> {
            sent << text;
            const Reply reply = replies.empty() ? Reply{0ms, text, {}} : replies.front();
            if (!replies.empty())
                replies.pop_front();
            co_await clock.sleep(reply.after);
            if (reply.error)
                std::rethrow_exception(reply.error);
            co_return reply.text;
        };
        // Records the paste and its target process, then answers with whatever outcome the test
        // has set. The check on the flag applies to each insertion in this fixture, so a polish
        // that passes true fails whichever test caused it.
        services.insert = [this](QString text, std::optional<qint32> pid, bool keep) -> QCoro::Task<DictationInsertOutcome> {
            inserted << text;
            insertedPids << pid;
            EXPECT_FALSE(keep);
            co_return outcome;
        };
        services.copyToClipboard = [this](const QString &text) { clipboard = text; };
        services.store = [this](const DictationRecord &record) { records << record; };
        // Name and count are joined into one string, so a test can compare a report such as
        // "inserted:27" in a single check.
        services.reportOutcome = [this](const QString &name, int count) { reports << u"%1:%2"_s.arg(name).arg(count); };
        services.shortcutText = [this] { return shortcut; };
        services.presentHUD = [this] { ++shows; };
        services.hideHUD = [this] { ++hides; };
        // Without a gate the file name is returned at once. A test that creates the gate keeps the
        // task suspended here until it calls release.
        services.themeIconFile = [this](QString) -> QCoro::Task<QString> {
            if (iconWritten)
                co_await *iconWritten;
            co_return QString(iconFile); // a copy: the task takes what it returns
        };
        // The coordinator gets bare pointers to the clock and the id source. Both are declared
        // before it in the fixture and so are destroyed after it.
        services.clock = &clock;
        services.uuids = &uuids;
        // Fixed so that the thousands separator in the length message, as in 12,001, does not
        // depend on the machine running the test.
        services.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        coordinator.configure(std::move(services));
    }

    // Starts a run and lets virtual time pass in small steps until the phase is no longer a working one.
    void run(std::chrono::milliseconds budget = 5s)
    {
        coordinator.polishSelection();
        advanceWhileWorking(budget);
    }
    // The budget bounds the loop at 500 steps by default, so a run that never finishes fails the
    // following phase check instead of hanging the test.
    void advanceWhileWorking(std::chrono::milliseconds budget = 5s)
    {
        for (auto spent = 0ms; spent < budget && working(); spent += 10ms)
            clock.advance(10ms);
    }
    // Result phases such as success, alreadyClean, copiedFallback and error count as finished
    // here, although their cards are still showing.
    bool working() const
    {
        const Phase phase = coordinator.phase();
        return phase == Phase::grabbing || phase == Phase::polishing || phase == Phase::inserting;
    }
    // The demonstration's icon file, written once the gate opens.
    std::optional<test::Gate> iconWritten;
    QString iconFile;

    // Gives an empty optional when there is no failure, so comparing it with an expected kind
    // fails cleanly instead of dereferencing nothing.
    std::optional<Kind> failureKind() const
    {
        return coordinator.failure() ? std::optional<Kind>(coordinator.failure()->kind) : std::nullopt;
    }

    ManualClock clock;
    SequentialUuidSource uuids;
    PolishCoordinator coordinator;
    bool signedIn = true, trusted = true;
    // The process id 4242 is what a paste must be aimed at, and the two names end up in the record
    // as bundle id and display name.
    std::optional<DictationCoordinator::TargetApp> front =
        DictationCoordinator::TargetApp{4242, u"Gedit"_s, u"Text Editor"_s, u"/icons/gedit.png"_s};
    std::deque<Grab> grabs;
    std::deque<Reply> replies;
    DictationInsertOutcome outcome = DictationInsertOutcome::paste();
    QString shortcut = u"Meta+Shift+P"_s;
    QStringList sent, inserted, reports;
    QList<std::optional<qint32>> insertedPids;
    QString clipboard;
    QList<DictationRecord> records;
    int prompts = 0, shows = 0, hides = 0, grabCount = 0;
    // The grabs (counted from 1) that found the clipboard's owner not answering.
    QList<int> busyGrabs;
};

TEST_F(PolishCoordinatorTest, APolishedSelectionReplacesItKeepingTheSpacingAroundIt)
{
    const QString selection = u"\n  their going to the the store  \n"_s;
    // The same text is read twice: the second read confirms, before the paste, that the selection
    // has not changed. The run takes 100 + 800 + 100 = 1000 ms of virtual time.
    grabs = {{100ms, selection}, {100ms, selection}};
    replies = {{800ms, u"They're going to the store."_s, {}}};
    run();

    EXPECT_EQ(sent, QStringList{u"their going to the the store"_s});
    ASSERT_EQ(inserted.size(), 1);
    // The three blank characters on each side of the selection are put back around the reply, so
    // 33 characters are inserted, while the report below counts only the 27 of the reply.
    EXPECT_EQ(inserted[0], u"\n  They're going to the store.  \n"_s);
    EXPECT_EQ(insertedPids[0], 4242);
    EXPECT_EQ(coordinator.phase(), Phase::success);
    EXPECT_EQ(coordinator.preview(), u"They're going to the store."_s);
    EXPECT_EQ(reports, QStringList{u"inserted:27"_s});
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].rawText, u"their going to the the store"_s);
    EXPECT_EQ(records[0].cleanedText, u"They're going to the store."_s);
    EXPECT_EQ(records[0].appBundleId, u"Gedit"_s);
    EXPECT_EQ(records[0].appName, u"Text Editor"_s);
    EXPECT_EQ(records[0].kind, u"polish"_s);
    EXPECT_TRUE(clipboard.isEmpty());

    // The card goes 2.2 s later.
    clock.advance(2199ms);
    EXPECT_EQ(coordinator.phase(), Phase::success);
    clock.advance(1ms);
    EXPECT_EQ(coordinator.phase(), Phase::idle);
    EXPECT_EQ(hides, 1);
}

// A press before the installed programs were read: the card and the record take the program once it is named.
TEST_F(PolishCoordinatorTest, AProgramNamedWhileThePolishRunsNamesTheCardAndTheRecord)
{
    // Until the program is named, its display name is the same as its id and it has no icon.
    front = DictationCoordinator::TargetApp{4242, u"Gedit"_s, u"Gedit"_s, {}};
    grabs = {{100ms, u"their going"_s}, {100ms, u"their going"_s}};
    replies = {{800ms, u"They're going."_s, {}}};
    coordinator.polishSelection();
    // Created after the run has started, so signals sent by the start itself are not counted.
    QSignalSpy told(&coordinator, &PolishCoordinator::targetAppChanged);
    // The id matches but the process does not, so the name must be ignored: 5151 is not the 4242
    // this run is aimed at.
    coordinator.nameTargetApp({5151, u"Gedit"_s, u"Another"_s, u"/icons/other.png"_s});
    EXPECT_EQ(told.size(), 0) << "another process";
    coordinator.nameTargetApp({4242, u"Gedit"_s, u"Text Editor"_s, u"/icons/gedit.png"_s});
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(coordinator.targetIconPath(), u"/icons/gedit.png"_s);
    advanceWhileWorking();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].appName, u"Text Editor"_s);
    EXPECT_EQ(insertedPids, (QList<std::optional<qint32>>{4242}));
}

TEST_F(PolishCoordinatorTest, AReplyEqualToTheSelectionIsAlreadyCleanWithNoRecordOrPaste)
{
    // One read is enough, because the run ends at the comparison and never reaches the check
    // before a paste. The blanks at both ends are left out of that comparison, so the 14 trimmed
    // characters equal the reply.
    grabs = {{50ms, u" Fine as it is. "_s}};
    replies = {{300ms, u"Fine as it is."_s, {}}};
    run();
    EXPECT_EQ(coordinator.phase(), Phase::alreadyClean);
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_EQ(reports, QStringList{u"unchanged:14"_s});
    clock.advance(2199ms);
    EXPECT_EQ(coordinator.phase(), Phase::alreadyClean);
    clock.advance(1ms);
    EXPECT_EQ(coordinator.phase(), Phase::idle);
}

TEST_F(PolishCoordinatorTest, TheLengthLimitCountsTheTrimmedSelectionInTheUsersLocale)
{
    // The raw selection has 12,003 characters, of which three are blanks that do not count. No
    // second read is scripted, so this run cannot paste; only the number of texts sent matters
    // here.
    grabs = {{0ms, u"  "_s + QString(12000, u'a') + u"\n"_s}};
    replies = {{0ms, u"short"_s, {}}};
    run();
    EXPECT_EQ(sent.size(), 1) << "12000 characters are polished";

    // One character over the limit fails before the copy edit is called, so the count of sent
    // texts stays at 1 from the run above.
    grabs = {{0ms, QString(12001, u'a')}};
    run();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(failureKind(), Kind::tooLong);
    EXPECT_EQ(coordinator.failureMessage(), u"That's 12,001 characters — Polish handles up to 12,000 at a time."_s);
    EXPECT_EQ(reports.last(), u"error:0"_s);
}

TEST_F(PolishCoordinatorTest, EachFailureHasItsSentenceAndTime)
{
    // A row of the table: how to set up the failure, then the kind, sentence and display time
    // expected from it.
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        Kind kind;
        QString message;
        std::chrono::milliseconds shownFor;
    };
    // Replaces the whole reply script, so a reply left unused by an earlier case cannot leak into
    // this one.
    auto throwing = [this](std::exception_ptr error) { replies = {{200ms, {}, error}}; };
    auto grabbed = [this](std::optional<QString> text) { grabs = {{0ms, text}}; };
    // The order of the rows is free, since the loop restores the switches they change. The two
    // proxy errors are built by the same function and differ only in their message, so the message
    // decides between a cap and a plain server failure. Only the missing X11 keys get 8 s on
    // screen; the other cards get 4 s.
    const QList<Case> cases{
        {"signed out", [this] { signedIn = false; }, Kind::notSignedIn, u"Sign in to Tuvo Cortivane to polish text."_s, 4s},
        {"no X11 keys", [this] { trusted = false; }, Kind::noAccessibility,
         u"Polish needs an X11 session to read the selection."_s, 8s},
        {"nothing selected", [=] { grabbed(std::nullopt); }, Kind::nothingSelected, u"Select some text first, then press Meta+Shift+P."_s, 4s},
        {"blank selection, no shortcut", [=, this] { grabbed(u" \n\t "_s); shortcut.clear(); }, Kind::nothingSelected,
         u"Select some text first, then press —."_s, 4s},
        {"401", [=] { grabbed(u"x y"_s); throwing(std::make_exception_ptr(OpenAIError::apiKeyNotFound())); }, Kind::notSignedIn,
         u"Sign in to Tuvo Cortivane to polish text."_s, 4s},
        {"429", [=] { grabbed(u"x y"_s); throwing(std::make_exception_ptr(OpenAIError::rateLimitExceeded())); }, Kind::hourlyCapped,
         u"That's a lot of polishing — try again in a little while."_s, 4s},
        {"capped", [=] { grabbed(u"x y"_s); throwing(std::make_exception_ptr(OpenAIError::apiError(u"daily polish capped"_s))); },
         Kind::hourlyCapped, u"That's a lot of polishing — try again in a little while."_s, 4s},
        {"other proxy error", [=] { grabbed(u"x y"_s); throwing(std::make_exception_ptr(OpenAIError::apiError(u"boom"_s))); },
         Kind::server, u"Polish failed — try again."_s, 4s},
        {"network", [=] { grabbed(u"x y"_s); throwing(std::make_exception_ptr(OpenAIError::networkError())); }, Kind::network,
         u"Couldn't reach the polishing service."_s, 4s},
        {"time-out", [=] { grabbed(u"x y"_s); throwing(std::make_exception_ptr(TimeoutError(20))); }, Kind::network,
         u"Couldn't reach the polishing service."_s, 4s},
        {"anything else", [=] { grabbed(u"x y"_s); throwing(std::make_exception_ptr(std::runtime_error("?"))); }, Kind::server,
         u"Polish failed — try again."_s, 4s},
        {"empty reply", [=, this] { grabbed(u"x y"_s); replies = {{0ms, QString(), {}}}; }, Kind::server,
         u"Nothing came back — try again."_s, 4s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what earlier rows changed. Without this, the signed-out row would make each later
        // row fail as not signed in.
        signedIn = trusted = true;
        shortcut = u"Meta+Shift+P"_s;
        reports.clear();
        c.arrange();
        run();
        // A fatal check, because the kind and sentence below have no meaning if the run ended in
        // another phase.
        ASSERT_EQ(coordinator.phase(), Phase::error);
        EXPECT_EQ(failureKind(), c.kind);
        EXPECT_EQ(coordinator.failureMessage(), c.message);
        EXPECT_EQ(reports, QStringList{u"error:0"_s});
        EXPECT_TRUE(inserted.isEmpty());
        // Checked 1 ms before and exactly at the end of the display time, which also leaves the
        // coordinator idle for the next row.
        clock.advance(c.shownFor - 1ms);
        EXPECT_EQ(coordinator.phase(), Phase::error);
        clock.advance(1ms);
        EXPECT_EQ(coordinator.phase(), Phase::idle);
    }
    // Counted over the whole table, so this also shows that none of the other failures asks for
    // the keys.
    EXPECT_EQ(prompts, 1) << "the setup prompt for the missing keys";
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(PolishCoordinatorTest, AChangedSelectionLeavesTheResultOnTheClipboard)
{
    // The second read finds other text than the first, so pasting would overwrite words the user
    // never asked to have polished.
    grabs = {{0ms, u" old words "_s}, {0ms, u"something else"_s}};
    replies = {{500ms, u"Old words."_s, {}}};
    run();
    EXPECT_EQ(coordinator.phase(), Phase::copiedFallback);
    EXPECT_EQ(coordinator.fallbackReason(), Reason::selectionChanged);
    // The copied text carries the original blanks too, so pasting it by hand fits the old place.
    // The report counts the 10 characters of the reply without them.
    EXPECT_EQ(clipboard, u" Old words. "_s);
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_EQ(records.size(), 1) << "recorded before the paste";
    EXPECT_EQ(reports, QStringList{u"copied_selectionChanged:10"_s});
    // This card stays 6 s, longer than the 2.2 s of a plain success.
    clock.advance(5999ms);
    EXPECT_EQ(coordinator.phase(), Phase::copiedFallback);
    clock.advance(1ms);
    EXPECT_EQ(coordinator.phase(), Phase::idle);

    // The insertion's own reasons come through as they are.
    grabs = {{0ms, u"old words"_s}, {0ms, u"old words"_s}};
    replies = {{0ms, u"Old words."_s, {}}};
    // Both reads agree this time, so the run does reach the insertion, and the fallback comes from
    // the insertion's own answer.
    outcome = DictationInsertOutcome::copyOnly(Reason::secureField);
    run();
    EXPECT_EQ(coordinator.fallbackReason(), Reason::secureField);
    EXPECT_EQ(reports.last(), u"copied_secureField:10"_s);
}

TEST_F(PolishCoordinatorTest, AClipboardWhoseOwnerDoesNotAnswerIsSaidAsSuch)
{
    // Nothing could be copied at the start: no polish, and not "nothing selected".
    busyGrabs = {1, 3};
    grabs = {{0ms, std::nullopt}};
    run();
    EXPECT_EQ(failureKind(), Kind::clipboardBusy);
    EXPECT_EQ(coordinator.failureMessage(), u"Another program is holding the clipboard. Try again in a moment."_s);
    EXPECT_TRUE(sent.isEmpty());

    // The selection could not be read again before the paste: the result is copied for that reason.
    grabs = {{0ms, u"old words"_s}, {0ms, std::nullopt}};
    replies = {{0ms, u"Old words."_s, {}}};
    run();
    EXPECT_EQ(coordinator.fallbackReason(), Reason::clipboardUnavailable);
    EXPECT_EQ(clipboard, u"Old words."_s);
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_EQ(reports.last(), u"copied_clipboardUnavailable:10"_s);
}

TEST_F(PolishCoordinatorTest, WithoutAFrontProgramTheRunWorksWithNoTarget)
{
    front.reset();
    grabs = {{0ms, u"teh cat"_s}, {0ms, u"teh cat"_s}};
    replies = {{0ms, u"The cat"_s, {}}};
    run();
    EXPECT_EQ(coordinator.phase(), Phase::success);
    // An empty process id is still passed to the insertion; the run is neither refused nor turned
    // into a copy.
    EXPECT_EQ(insertedPids, QList<std::optional<qint32>>{std::nullopt});
    ASSERT_EQ(records.size(), 1);
    EXPECT_FALSE(records[0].appName.has_value());
}

TEST_F(PolishCoordinatorTest, OneRunAtATimeAndADismissedRunChangesNothing)
{
    // A single read is scripted, and the second press must not start another one.
    grabs = {{0ms, u"first draft"_s}};
    replies = {{1000ms, u"First draft."_s, {}}};
    coordinator.polishSelection();
    clock.advance(100ms);
    ASSERT_EQ(coordinator.phase(), Phase::polishing);
    coordinator.polishSelection();
    EXPECT_EQ(grabCount, 1) << "the hot key does nothing while a run works";

    coordinator.dismiss();
    // The reply was due 1000 ms after the copy edit began, so these 2 s carry the clock well past
    // it. The dismissed run wakes up and must neither record, paste nor copy.
    clock.advance(2s);
    EXPECT_EQ(coordinator.phase(), Phase::idle);
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_TRUE(clipboard.isEmpty());
}

// A dismissed run's late reply used to land on a newer run waiting in the same phase.
TEST_F(PolishCoordinatorTest, ALateReplyOfADismissedRunNeverReachesANewerRun)
{
    // The first read belongs to the dismissed run. The newer run takes the other two, one at its
    // start and one before its paste.
    grabs = {{0ms, u"old text"_s}, {0ms, u"new text"_s}, {0ms, u"new text"_s}};
    // Each run takes its reply when it calls the copy edit. The first is due at about 1000 ms and
    // the second, started 100 ms later, at about 2100 ms.
    replies = {{1000ms, u"OLD REPLY"_s, {}}, {2000ms, u"New text."_s, {}}};
    coordinator.polishSelection();
    clock.advance(100ms);
    ASSERT_EQ(coordinator.phase(), Phase::polishing);
    coordinator.dismiss();
    coordinator.polishSelection();
    clock.advance(100ms);
    ASSERT_EQ(coordinator.phase(), Phase::polishing);

    // The clock now stands at 1200 ms, between the two replies. Both runs were in the polishing
    // phase, so the phase alone cannot tell whose reply this is.
    clock.advance(1000ms); // the first run's reply arrives
    EXPECT_EQ(coordinator.phase(), Phase::polishing);
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(inserted.isEmpty());

    advanceWhileWorking();
    EXPECT_EQ(coordinator.phase(), Phase::success);
    EXPECT_EQ(inserted, QStringList{u"New text."_s});
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].cleanedText, u"New text."_s);
}

TEST_F(PolishCoordinatorTest, APressWhileAResultShowsStartsAgainAndReplacesTheTimer)
{
    grabs = {{0ms, u"a b"_s}, {0ms, u"a b"_s}};
    replies = {{0ms, u"A b."_s, {}}};
    run();
    ASSERT_EQ(coordinator.phase(), Phase::success);
    // Leaves 200 ms of the first card's 2.2 s, so its timer is still pending when the next run
    // starts.
    clock.advance(2s);
    grabs = {{0ms, u"c d"_s}};
    replies = {{0ms, u"c d"_s, {}}};
    run();
    ASSERT_EQ(coordinator.phase(), Phase::alreadyClean);
    // This takes the clock past the first card's end, while the new card still has about 1.9 s to
    // go. A timer left over would have hidden the new card.
    clock.advance(300ms); // the first card's timer would have fired here
    EXPECT_EQ(coordinator.phase(), Phase::alreadyClean);
}

TEST_F(PolishCoordinatorTest, TheDemoShowsFixedCardsAndHandsTheProbeItsCopyEditAndClock)
{
    const QString text65 = u"Thanks for the call today. I've attached the revised proposal and"_s;
    // The flag alone is not enough; a state name has to follow it.
    EXPECT_FALSE(coordinator.runDemo({u"app"_s, u"--demo-polish"_s}, {}));
    EXPECT_TRUE(coordinator.runDemo({u"app"_s, u"--demo-polish"_s, u"success"_s}, {}));
    EXPECT_EQ(coordinator.phase(), Phase::success);
    EXPECT_EQ(coordinator.preview(), text65) << "set as it is, not cut";
    EXPECT_EQ(coordinator.targetApp()->name, u"Mail"_s);
    // The mail icon's file is written off the window's thread: the card shows at once and takes the icon after.
    iconFile = u"/cache/icons/internet-mail.png"_s;
    // From here on the icon task waits at the gate. The success card above ran without one and was
    // answered at once.
    iconWritten.emplace();
    QSignalSpy named(&coordinator, &PolishCoordinator::targetAppChanged);
    EXPECT_TRUE(coordinator.runDemo({u"app"_s, u"--demo-polish"_s, u"polishing"_s}, {}));
    EXPECT_EQ(coordinator.phase(), Phase::polishing);
    // The card must not wait for the icon, so the path is empty until the gate opens.
    EXPECT_EQ(coordinator.targetIconPath(), QString());
    iconWritten->release();
    EXPECT_EQ(coordinator.targetIconPath(), iconFile);
    // One change belongs to the card shown without an icon, the other to the icon arriving.
    EXPECT_EQ(named.size(), 2);
    EXPECT_TRUE(coordinator.runDemo({u"--demo-polish"_s, u"error"_s}, {}));
    EXPECT_EQ(coordinator.failureMessage(), u"That's 14,203 characters — Polish handles up to 12,000 at a time."_s);
    clock.advance(1min);
    EXPECT_EQ(coordinator.phase(), Phase::error) << "no timer for a demonstration";
    EXPECT_TRUE(reports.isEmpty());

    // Without a starter installed, "probe" is no demonstration; with one, it gets the coordinator's own copy edit.
    EXPECT_FALSE(coordinator.runDemo({u"--demo-polish"_s, u"probe"_s}, u"/report.txt"_s));
    QStringList files;
    PolishCoordinator::CopyEdit handed;
    Clock *handedClock = nullptr;
    // The starter is static and so outlives this coordinator. The lambda refers to local variables
    // of this test and is valid only until it is removed below.
    PolishCoordinator::setProbeStarter([&](PolishCoordinator::CopyEdit copyEdit, Clock *probeClock, const QString &file) {
        handed = std::move(copyEdit);
        handedClock = probeClock;
        files << file;
    });
    const bool started = coordinator.runDemo({u"--demo-polish"_s, u"probe"_s}, u"/report.txt"_s);
    // Removed before any check that can leave the test early; otherwise a later call could reach
    // variables that no longer exist.
    PolishCoordinator::setProbeStarter({});
    EXPECT_TRUE(started);
    EXPECT_EQ(files, QStringList{u"/report.txt"_s});
    EXPECT_EQ(handedClock, &clock);
    ASSERT_TRUE(handed);
    replies = {{0ms, u"Edited."_s, {}}};
    QCoro::Task<QString> edit = handed(u"as said"_s);
    // Lets the scripted 0 ms wait run out on the virtual clock before the result is collected.
    clock.advance(1ms);
    EXPECT_EQ(runTask(std::move(edit)), u"Edited."_s);
    // The only text sent in the whole test, so none of the demonstration cards called the copy
    // edit.
    EXPECT_EQ(sent, QStringList{u"as said"_s});
}

} // namespace
} // namespace quorvel::test::polishing
