/*
 * Tests the store that keeps one guest note and its recording on disk until an account imports
 * them. A save copies the audio first and then writes draft.json; an import claims the draft for
 * an account, runs the importer, writes imported.json as a receipt and removes the draft. Saves
 * and imports exclude each other, and file work runs on workers while the state in memory belongs
 * to the calling thread. Many tests therefore open a second store on the same folder to see what
 * really reached the disk. Pipes, held workers and folders placed where files should go bring
 * about the slow and failing cases.
 */
#include "onboarding/GuestOnboardingDraftStore.h"

#include "support/FileReadError.h"
#include "support/FileWriteError.h"
#include "support/Json.h"

#include "EventLoopStall.h"
#include "EventWait.h"
#include "Gate.h"
#include "HeldWorkers.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "TaskErrors.h"
#include "TaskRunner.h"
#include "TempFolderTest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {
namespace {

using Draft = GuestOnboardingDraftStore::Draft;
using Kind = GuestOnboardingErrorKind;

const QUuid accountA = QUuid::fromString(u"AAAAAAAA-0000-4000-8000-00000000000A"_s);
const QUuid accountB = QUuid::fromString(u"BBBBBBBB-0000-4000-8000-00000000000B"_s);
// The audio file is named after the note's id in upper case, although guestNote() is given the id
// in lower case.
const QString noteAudio = u"5F0E0C1A-0000-4000-8000-000000000001.m4a"_s;
// The note's age, and with it the draft's expiry, is counted from here.
const QDateTime noteMade(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);

// A note that passes the store's checks. Its texts hold words that the log test searches for, so
// changing them means changing that list as well.
GuestOnboardingNote guestNote(const QString &id = u"5f0e0c1a-0000-4000-8000-000000000001"_s)
{
    return GuestOnboardingNote{QUuid::fromString(id),
                               noteMade,
                               u"Secret plans about the printer flyers."_s,
                               u"Printer flyers"_s,
                               u"Call the printer about the flyers."_s,
                               {u"Call the printer"_s},
                               u"Who do I call?"_s,
                               u"The printer on Elm Street."_s,
                               12};
}

// What the importer saw and how it ends.
struct ImportScript
{
    int calls = 0;
    bool fails = false;
    // When set, the import stays suspended at the gate until the test releases it.
    std::optional<test::Gate> gate;
    QList<Draft> drafts;
    QList<QUrl> audio;
};

// The parameters are taken by value because the coroutine may outlive the call that started it;
// references could dangle after the first suspension.
QCoro::Task<> runImport(std::shared_ptr<ImportScript> script, Draft claimed, QUrl audioURL)
{
    // Recorded before the gate and the failure, so a held or failing import still counts as a
    // call.
    ++script->calls;
    script->drafts.append(claimed);
    script->audio.append(audioURL);
    if (script->gate)
        co_await *script->gate;
    if (script->fails)
        throw std::runtime_error("the backend refused the note");
}

GuestOnboardingDraftStore::Importer importerFor(const std::shared_ptr<ImportScript> &script)
{
    // A plain lambda that hands the script to a coroutine function: the coroutine's frame then
    // holds its own shared pointer and does not depend on the lambda staying alive.
    return [script](Draft claimed, QUrl audioURL, QUuid) { return runImport(script, std::move(claimed), std::move(audioURL)); };
}

class GuestOnboardingDraftStoreTest : public test::TempFolderTest
{
protected:
    // A nested folder that the fixture does not create, so the store has to make the whole path on
    // its first write.
    QString store() const { return pathTo(u"guest/draft"_s); }
    QString inStore(const QString &name) const { return QDir(store()).filePath(name); }

    // Writes a source recording outside the store's folder. Opening for writing truncates, so a
    // second call with the same name replaces the first; the file is closed, and so flushed, on
    // return.
    QUrl recording(const QByteArray &bytes = "m4a bytes of the thought", const QString &name = u"take.m4a"_s) const
    {
        QFile file(pathTo(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

    // A missing file also gives empty bytes, so comparing with an empty result does not prove that
    // the file exists.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Gives nothing for exceptions of other types. The pointer must hold an exception, because
    // rethrowing a null one is undefined.
    static std::optional<Kind> kindOf(std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const GuestOnboardingError &guest) {
            return guest.kind();
        } catch (...) {
        }
        return std::nullopt;
    }

    // Runs the save to its end and gives the kind of its refusal, or nothing if no guest error
    // came out of it.
    static std::optional<Kind> saveRefusal(QCoro::Task<> saving)
    {
        const std::optional<GuestOnboardingError> error = test::errorOf<GuestOnboardingError>(std::move(saving));
        return error ? std::optional<Kind>(error->kind()) : std::nullopt;
    }

    // One minute after the note was made, so drafts start out fresh. Stores go on reading this
    // clock, so a test can age a recording after the store was opened.
    test::ManualClock clock{noteMade.addSecs(60)};
};

TEST_F(GuestOnboardingDraftStoreTest, SavedDraftIsUserOnlyAndReloads)
{
    // Created before the store so that the lines of staging, saving and reloading are all captured
    // for the check at the end.
    const test::LogCapture log;
    {
        GuestOnboardingDraftStore guest(store(), clock);
        test::runTask(guest.stagePendingAudio(recording("staged", u"staged.m4a"_s)));
        ASSERT_TRUE(guest.pendingAudioURL());
        test::runTask(guest.save(guestNote(), recording()));

        ASSERT_TRUE(guest.draft());
        EXPECT_EQ(guest.draft()->audioName, noteAudio);
        EXPECT_EQ(guest.audioURL(), QUrl::fromLocalFile(inStore(noteAudio)));
        EXPECT_FALSE(guest.pendingAudioURL());
        // A finished save supersedes the staged recording and removes it.
        EXPECT_FALSE(QFile::exists(inStore(u"pending.m4a"_s)));
    }
    EXPECT_EQ(contents(inStore(noteAudio)), "m4a bytes of the thought");
    // The mask keeps Qt's owner, group and other bits and drops the 0x0700 group, which describes
    // the current user's access and would repeat the owner's bits. Equality then also proves that
    // group and others have no rights.
    EXPECT_EQ(QFileInfo(store()).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString &name : {noteAudio, u"draft.json"_s})
        EXPECT_EQ(QFileInfo(inStore(name)).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << qPrintable(name);

    const QByteArray written = contents(inStore(u"draft.json"_s));
    EXPECT_FALSE(written.contains('\n'));
    const Json json = parseJson(written);
    // Just the note and the audio name: without a claim the owner is left out, not written as
    // null.
    EXPECT_EQ(json.size(), 2u);
    EXPECT_FALSE(json.contains("ownerID"));
    EXPECT_EQ(json.at("audioName"), noteAudio.toStdString());
    EXPECT_EQ(json.at("note").at("id"), "5F0E0C1A-0000-4000-8000-000000000001");
    // Seconds since 1 January 2001.
    EXPECT_DOUBLE_EQ(json.at("note").at("createdAt").get<double>(), double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(noteMade)));

    // Opening a store loads the draft from disk, so the text has to survive the round trip.
    const GuestOnboardingDraftStore reloaded(store(), clock);
    ASSERT_TRUE(reloaded.draft());
    EXPECT_EQ(reloaded.draft()->note, guestNote());
    EXPECT_FALSE(reloaded.draft()->ownerID);

    // The note's words are private and must not reach the log. The search is case-sensitive, hence
    // both spellings of the printer.
    for (const QString &line : log.lines()) {
        for (const QString &text : {u"Secret"_s, u"Printer"_s, u"printer"_s, u"Elm"_s, u"Who do"_s})
            EXPECT_FALSE(line.contains(text)) << qPrintable(line);
    }
}

TEST_F(GuestOnboardingDraftStoreTest, UnclaimedDraftExpiresAfterSevenDays)
{
    struct Case
    {
        const char *name;
        qint64 ageSeconds;
        std::optional<QUuid> owner;
        bool stays;
    };
    // The limit is included: 7 × 86,400 = 604,800 seconds still stays, one more expires. A claimed
    // draft does not expire, so an account can retry its import later on.
    const QList<Case> cases = {
        {"exactly seven days", 604'800, std::nullopt, true},
        {"one second more", 604'801, std::nullopt, false},
        {"claimed, a month old", 30 * 86'400, accountA, true},
    };
    for (const Case &c : cases) {
        const Draft draft{guestNote(), c.owner, noteAudio};
        // Written directly, because this sets an owner without running an import.
        writeFile(inStore(u"draft.json"_s), QByteArray::fromStdString(draft.toJson().dump()));
        writeFile(inStore(noteAudio), "audio");
        // Set before the store opens, so that it finds the draft at this age.
        clock.setWallTime(noteMade.addSecs(c.ageSeconds));

        const GuestOnboardingDraftStore guest(store(), clock);
        EXPECT_EQ(guest.draft().has_value(), c.stays) << c.name;
        // An expired draft's files go on a worker.
        const auto onDisk = [&] { return QFile::exists(inStore(u"draft.json"_s)) || QFile::exists(inStore(noteAudio)); };
        // Waits for the worker, otherwise the checks below could run before the files are gone.
        if (!c.stays)
            EXPECT_TRUE(test::waitUntil([&] { return !onDisk(); })) << c.name;
        EXPECT_EQ(QFile::exists(inStore(u"draft.json"_s)), c.stays) << c.name;
        EXPECT_EQ(QFile::exists(inStore(noteAudio)), c.stays) << c.name;
        if (c.stays)
            EXPECT_EQ(guest.draft()->ownerID, c.owner) << c.name;
    }
}

TEST_F(GuestOnboardingDraftStoreTest, UnusableDraftFileIsIgnoredAndLeftOnDisk)
{
    // The name in the file must match the note's id exactly; a path that leads out of the folder
    // is therefore not followed.
    Draft pointsElsewhere{guestNote(), std::nullopt, u"../../escape.m4a"_s};
    Draft lowerCaseName{guestNote(), std::nullopt, noteAudio.toLower()};
    GuestOnboardingNote tooShort = guestNote();
    // One second is too short for a usable note, so valid JSON alone is not enough.
    tooShort.duration = 1;
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"audio name of another file", QByteArray::fromStdString(pointsElsewhere.toJson().dump())},
        {"audio name in lower case", QByteArray::fromStdString(lowerCaseName.toJson().dump())},
        {"unusable note", QByteArray::fromStdString(Draft{tooShort, std::nullopt, noteAudio}.toJson().dump())},
        {"no audio name", R"({"note":{}})"},
        {"not JSON", "{draft"},
    };
    for (const auto &[name, bytes] : cases) {
        writeFile(inStore(u"draft.json"_s), bytes);
        writeFile(inStore(noteAudio), "audio");
        // The receipt is checked in the same way: an owner that is no id counts as no receipt.
        writeFile(inStore(u"imported.json"_s), R"({"ownerID":"not an id"})");
        const GuestOnboardingDraftStore guest(store(), clock);
        EXPECT_FALSE(guest.draft()) << name;
        EXPECT_FALSE(guest.receipt()) << name;
        // The bytes are compared, not just the file's presence: a draft that cannot be used is
        // neither repaired nor removed.
        EXPECT_EQ(contents(inStore(u"draft.json"_s)), bytes) << name;
        EXPECT_TRUE(QFile::exists(inStore(noteAudio))) << name;
    }
}

TEST_F(GuestOnboardingDraftStoreTest, SaveRefusals)
{
    GuestOnboardingDraftStore guest(store(), clock);
    GuestOnboardingNote unusable = guestNote();
    unusable.transcript = u"  "_s;
    // The note is checked before anything touches the disk, so not even the folder exists
    // afterwards.
    EXPECT_EQ(saveRefusal(guest.save(unusable, recording())), Kind::invalidResult);
    EXPECT_FALSE(QFile::exists(store()));

    // An empty recording is found out later than a bad note: the folder has been made by then, but
    // no partial file may stay in it.
    EXPECT_EQ(saveRefusal(guest.save(guestNote(), recording(""))), Kind::missingAudio);
    EXPECT_TRUE(QFileInfo(store()).isDir());
    EXPECT_TRUE(QDir(store()).isEmpty());
    // A source that cannot be read surfaces as the file error itself and not as a guest refusal.
    EXPECT_THROW(test::runTask(guest.save(guestNote(), QUrl::fromLocalFile(pathTo(u"gone.m4a"_s)))), FileReadError);
    EXPECT_FALSE(guest.draft());

    // A second note replaces the first and its audio.
    test::runTask(guest.stagePendingAudio(recording("staged", u"staged.m4a"_s)));
    test::runTask(guest.save(guestNote(), recording("first")));
    const GuestOnboardingNote second = guestNote(u"0000000B-0000-4000-8000-000000000002"_s);
    // Staged once more, so that the replacing save also has a pending recording to remove.
    test::runTask(guest.stagePendingAudio(recording("staged", u"staged.m4a"_s)));
    test::runTask(guest.save(second, recording("second")));
    EXPECT_EQ(guest.draft()->note, second);
    EXPECT_FALSE(QFile::exists(inStore(noteAudio)));
    EXPECT_EQ(contents(inStore(u"0000000B-0000-4000-8000-000000000002.m4a"_s)), "second");
    EXPECT_FALSE(QFile::exists(inStore(u"pending.m4a"_s)));

    // A claimed draft is never replaced, not even by its owner's next recording.
    auto failing = std::make_shared<ImportScript>();
    // A failing import is how the test gets a claimed draft: the claim is written before the
    // importer runs and stays when it throws.
    failing->fails = true;
    EXPECT_THROW(test::runTask(guest.importDraft(accountA, importerFor(failing))), std::runtime_error);
    const QByteArray claimedOnDisk = contents(inStore(u"draft.json"_s));
    EXPECT_EQ(saveRefusal(guest.save(guestNote(), recording("third"))), Kind::differentAccount);
    EXPECT_EQ(contents(inStore(u"draft.json"_s)), claimedOnDisk);
    // The refused note has the first note's id, so its audio would show up under this name if it
    // had been copied before the refusal.
    EXPECT_FALSE(QFile::exists(inStore(noteAudio)));
}

TEST_F(GuestOnboardingDraftStoreTest, ImportClaimsRetriesAndLeavesAReceipt)
{
    GuestOnboardingDraftStore guest(store(), clock);
    auto script = std::make_shared<ImportScript>();
    // Importing without a draft ends quietly: the importer is not called and no receipt is
    // written.
    test::runTask(guest.importDraft(accountA, importerFor(script)));
    EXPECT_EQ(script->calls, 0);
    EXPECT_FALSE(guest.hasImported(accountA));

    test::runTask(guest.save(guestNote(), recording()));
    // Takes the audio away behind the store's back. The import has to notice before it claims, or
    // the guest's draft would be tied to an account with nothing to import.
    QFile::remove(inStore(noteAudio));
    auto missing = test::errorOf<GuestOnboardingError>(guest.importDraft(accountA, importerFor(script)));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), Kind::missingAudio);
    EXPECT_FALSE(parseJson(contents(inStore(u"draft.json"_s))).contains("ownerID"));
    EXPECT_EQ(script->calls, 0);

    // Allowed because the failed attempt left the draft unclaimed; it also puts the audio back.
    test::runTask(guest.save(guestNote(), recording()));
    script->fails = true;
    EXPECT_THROW(test::runTask(guest.importDraft(accountA, importerFor(script))), std::runtime_error);
    EXPECT_EQ(script->calls, 1);
    EXPECT_FALSE(guest.importing());
    EXPECT_EQ(guest.draft()->ownerID, accountA);
    EXPECT_EQ(script->drafts.first().ownerID, accountA);
    EXPECT_EQ(script->audio.first(), QUrl::fromLocalFile(inStore(noteAudio)));
    EXPECT_EQ(parseJson(contents(inStore(u"draft.json"_s))).at("ownerID"), "AAAAAAAA-0000-4000-8000-00000000000A");
    // A fresh store sees the owner too, so the claim holds after a restart.
    EXPECT_EQ(GuestOnboardingDraftStore(store(), clock).draft()->ownerID, accountA);

    // Once claimed, the draft is closed to other accounts, and the refusal comes before the
    // importer is called.
    auto other = test::errorOf<GuestOnboardingError>(guest.importDraft(accountB, importerFor(script)));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->kind(), Kind::differentAccount);
    EXPECT_EQ(script->calls, 1);

    // While the owner's retry runs, a save and a second import are refused.
    script->fails = false;
    // Holds the next import inside the importer, with the claim in place and the receipt not yet
    // written.
    script->gate.emplace();
    auto outcome = std::make_shared<test::TaskOutcome>();
    // The task starts running at once and is kept in a variable while it is suspended, so
    // importing() is already true on the next line.
    QCoro::Task<> running = test::trackOutcome(guest.importDraft(accountA, importerFor(script)), outcome);
    EXPECT_TRUE(guest.importing());
    EXPECT_EQ(saveRefusal(guest.save(guestNote(), recording())), Kind::alreadyImporting);
    auto twice = test::errorOf<GuestOnboardingError>(guest.importDraft(accountA, importerFor(script)));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->kind(), Kind::alreadyImporting);
    script->gate->release();
    // The receipt is written on a worker.
    ASSERT_TRUE(test::waitUntil([&outcome] { return outcome->done; }, 30000));
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(script->calls, 2);

    EXPECT_FALSE(guest.importing());
    EXPECT_FALSE(guest.draft());
    // A completed import removes the draft and its recording, and leaves no staged one behind.
    for (const QString &name : {u"draft.json"_s, noteAudio, u"pending.m4a"_s})
        EXPECT_FALSE(QFile::exists(inStore(name))) << qPrintable(name);
    const Json receipt = parseJson(contents(inStore(u"imported.json"_s)));
    // The whole object is compared: the receipt holds the two ids and nothing of the note's text.
    EXPECT_EQ(receipt, (Json{{"ownerID", "AAAAAAAA-0000-4000-8000-00000000000A"},
                             {"noteID", "5F0E0C1A-0000-4000-8000-000000000001"}}));
    EXPECT_EQ(QFileInfo(inStore(u"imported.json"_s)).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const GuestOnboardingDraftStore later(store(), clock);
    EXPECT_TRUE(later.hasImported(accountA));
    EXPECT_FALSE(later.hasImported(accountB));
    // The note's id is given only to the account named in the receipt.
    EXPECT_EQ(later.importedNoteID(accountA), guestNote().id);
    EXPECT_EQ(later.importedNoteID(accountB), std::nullopt);

    // A new guest note after the import starts a fresh draft; the receipt stays.
    test::runTask(guest.save(guestNote(u"0000000B-0000-4000-8000-000000000002"_s), recording()));
    EXPECT_TRUE(guest.hasImported(accountA));
    // The new draft does not inherit the owner of the imported one.
    EXPECT_FALSE(guest.draft()->ownerID);
}

// A file that cannot be replaced: a folder of the same name.
TEST_F(GuestOnboardingDraftStoreTest, FailedWritesKeepThePreviousState)
{
    GuestOnboardingDraftStore guest(store(), clock);
    test::runTask(guest.save(guestNote(), recording("first")));
    const QByteArray firstDraft = contents(inStore(u"draft.json"_s));

    // The draft file does not take the second note: the first stays, the new audio is left behind.
    const QString secondAudio = u"0000000B-0000-4000-8000-000000000002.m4a"_s;
    // Moves the good file aside and puts a folder in its place, which makes the store's write fail
    // without changing permissions.
    ASSERT_TRUE(QFile::rename(inStore(u"draft.json"_s), inStore(u"draft.json.kept"_s)));
    ASSERT_TRUE(QDir().mkpath(inStore(u"draft.json"_s)));
    EXPECT_THROW(test::runTask(guest.save(guestNote(u"0000000B-0000-4000-8000-000000000002"_s), recording("second"))),
                 FileWriteError);
    EXPECT_EQ(guest.draft()->note, guestNote());
    EXPECT_EQ(contents(inStore(noteAudio)), "first");
    // Shows the order of a save: the audio is copied before draft.json is written, and the old
    // audio is removed only after that write, so a failure in between still leaves the first draft
    // complete.
    EXPECT_EQ(contents(inStore(secondAudio)), "second");
    ASSERT_TRUE(QDir(inStore(u"draft.json"_s)).removeRecursively());
    ASSERT_TRUE(QFile::rename(inStore(u"draft.json.kept"_s), inStore(u"draft.json"_s)));
    EXPECT_EQ(contents(inStore(u"draft.json"_s)), firstDraft);

    // The receipt cannot be written: the import can run again, the draft stays claimed.
    ASSERT_TRUE(QDir().mkpath(inStore(u"imported.json"_s)));
    auto script = std::make_shared<ImportScript>();
    // The importer has already succeeded when the receipt fails, so nothing on disk says that the
    // note was imported. The retry below calls it a second time with the same draft, which an
    // importer has to allow for.
    EXPECT_THROW(test::runTask(guest.importDraft(accountA, importerFor(script))), FileWriteError);
    EXPECT_EQ(script->calls, 1);
    EXPECT_FALSE(guest.importing());
    EXPECT_FALSE(guest.receipt());
    EXPECT_EQ(guest.draft()->ownerID, accountA);
    EXPECT_TRUE(QFile::exists(inStore(noteAudio)));

    ASSERT_TRUE(QDir(inStore(u"imported.json"_s)).removeRecursively());
    test::runTask(guest.importDraft(accountA, importerFor(script)));
    EXPECT_EQ(script->calls, 2);
    EXPECT_TRUE(guest.hasImported(accountA));
}

// The claim and the receipt are atomic writes that sync: each is written on a worker, which says so in its line
// when the write fails (a folder where the file goes), and the import ends as before.
TEST_F(GuestOnboardingDraftStoreTest, TheClaimAndTheReceiptAreWrittenOffTheWindowsThread)
{
    struct Case
    {
        const char *name;
        QString blocked;
        int importerCalls;
    };
    // The call count shows where each write stands: a failed claim stops the import before the
    // importer, a failed receipt comes after it.
    const QList<Case> cases{{"the claim", u"draft.json"_s, 0}, {"the receipt", u"imported.json"_s, 1}};
    for (const Case &c : cases) {
        QDir(store()).removeRecursively();
        GuestOnboardingDraftStore guest(store(), clock);
        test::runTask(guest.save(guestNote(), recording()));
        // Clears the place for the folder. In the receipt case there is no such file yet; in the
        // claim case the store still holds the draft in memory.
        QFile::remove(inStore(c.blocked));
        ASSERT_TRUE(QDir().mkpath(inStore(c.blocked))) << c.name;
        auto script = std::make_shared<ImportScript>();
        // Starts after the save, so that only the import's lines are counted.
        const test::LogCapture log;
        EXPECT_THROW(test::runTask(guest.importDraft(accountA, importerFor(script))), FileWriteError) << c.name;
        EXPECT_EQ(log.fromOtherThreads(u"Could not write "_s + c.blocked).size(), 1)
            << c.name << ": written on the window's thread: " << log.lines().join(u" / "_s).toStdString();
        EXPECT_EQ(script->calls, c.importerCalls) << c.name;
        EXPECT_FALSE(guest.importing()) << c.name;
        EXPECT_FALSE(guest.receipt()) << c.name;
        EXPECT_TRUE(QFile::exists(inStore(noteAudio))) << c.name << ": the draft stays for another try";

        ASSERT_TRUE(QDir(inStore(c.blocked)).removeRecursively()) << c.name;
        // A claim that did not reach the disk must not remain in memory either, or the two would
        // disagree about the owner.
        if (c.blocked == u"draft.json")
            EXPECT_FALSE(guest.draft()->ownerID) << c.name << ": not claimed";
        test::runTask(guest.importDraft(accountA, importerFor(script)));
        EXPECT_TRUE(guest.hasImported(accountA)) << c.name;
        EXPECT_FALSE(guest.draft()) << c.name;
        // With the obstacle gone the same store finishes the import and only the receipt is left.
        EXPECT_EQ(QDir(store()).entryList(QDir::Files), QStringList{u"imported.json"_s}) << c.name;
    }
}

// The recording is a pipe: its copy waits until the test writes it, as a read of a slow disk would.
TEST_F(GuestOnboardingDraftStoreTest, TheRecordingIsCopiedOffTheWindowsThreadBeforeTheDraftChanges)
{
    struct Case
    {
        const char *name;
        QByteArray written;
        // What happens while the copy is held.
        enum class Meanwhile { nothing, storeGoes, cleared } meanwhile;
        std::optional<Kind> refusal;
    };
    using Meanwhile = Case::Meanwhile;
    const QList<Case> cases{
        {"a copy that ends", "m4a bytes of the thought", Meanwhile::nothing, std::nullopt},
        {"a store that goes before its save ends", "m4a bytes of the thought", Meanwhile::storeGoes, std::nullopt},
        {"a draft cleared while it is saved", "m4a bytes of the thought", Meanwhile::cleared, std::nullopt},
        {"a recording that turns out empty", "", Meanwhile::nothing, Kind::missingAudio},
    };
    const GuestOnboardingNote second = guestNote(u"0000000B-0000-4000-8000-000000000002"_s);
    const QString secondAudio = u"0000000B-0000-4000-8000-000000000002.m4a"_s;
    for (const Case &c : cases) {
        QDir(store()).removeRecursively();
        auto guest = std::make_unique<GuestOnboardingDraftStore>(store(), clock);
        test::runTask(guest->save(guestNote(), recording("first")));
        const QByteArray firstDraft = contents(inStore(u"draft.json"_s));
        test::runTask(guest->stagePendingAudio(recording("staged", u"staged.m4a"_s)));

        const QString pipe = pathTo(u"held.m4a"_s);
        // Making a pipe fails if the path exists, and the previous case has left one there.
        QFile::remove(pipe);
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        int writer = -1;
        // Opening a pipe for writing without blocking fails as long as nobody has it open for
        // reading. Success therefore proves that the copy has started and now waits for data.
        const auto copyWaits = [&] {
            writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            return writer >= 0;
        };
        auto outcome = std::make_shared<test::TaskOutcome>();
        std::optional<QCoro::Task<>> saving;
        {
            // Ends a copy held on this thread: the pipe opened and closed, an empty recording.
            const test::EventLoopStall stall([pipe] {
                // Opening and closing the write end gives a blocked reader the end of the file, so
                // a copy on the wrong thread fails the test instead of hanging it.
                const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            });
            saving.emplace(test::trackOutcome(guest->save(second, QUrl::fromLocalFile(pipe)), outcome));
            ASSERT_TRUE(test::waitUntil(copyWaits, 30000)) << c.name << ": the copy waits on the recording";
            EXPECT_FALSE(stall.released()) << c.name << ": the window's thread waited " << stall.longestMs() << " ms";
        }
        // From here to the write the copy is held, so these checks see the store in the middle of
        // a save: old draft in memory and on disk, new saves and imports refused.
        EXPECT_TRUE(guest->saving()) << c.name;
        EXPECT_EQ(guest->draft()->note, guestNote()) << c.name << ": the draft changes once the copy is whole";
        EXPECT_EQ(contents(inStore(u"draft.json"_s)), firstDraft) << c.name;
        // A running save blocks another one with the same error kind as a running import.
        EXPECT_EQ(saveRefusal(guest->save(second, recording())), Kind::alreadyImporting) << c.name;
        auto script = std::make_shared<ImportScript>();
        const auto importing = test::errorOf<GuestOnboardingError>(guest->importDraft(accountA, importerFor(script)));
        EXPECT_EQ(importing ? std::optional(importing->kind()) : std::nullopt, Kind::alreadyImporting) << c.name;
        EXPECT_EQ(script->calls, 0) << c.name;
        // Destroys the store while its save is suspended; the save has to finish without it, and
        // guest is null from here on.
        if (c.meanwhile == Meanwhile::storeGoes)
            guest.reset();
        else if (c.meanwhile == Meanwhile::cleared)
            test::runTask(guest->clearAll());

        // The pipe's buffer takes the few bytes at once. Closing the write end is what ends the
        // copy; for the empty case nothing is written and the close alone gives an empty
        // recording.
        EXPECT_EQ(::write(writer, c.written.constData(), size_t(c.written.size())), c.written.size()) << c.name;
        ::close(writer);
        ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 30000)) << c.name;

        // Opened only once the save is done, so it shows the final state on disk even when the
        // first store is gone.
        const GuestOnboardingDraftStore reloaded(store(), clock);
        // An emptiness noticed only at the end of the copy must undo nothing but the copy: the
        // first draft, its audio and the staged recording all remain.
        if (c.refusal) {
            ASSERT_TRUE(outcome->error) << c.name;
            EXPECT_EQ(kindOf(outcome->error), c.refusal) << c.name;
            EXPECT_FALSE(guest->saving()) << c.name;
            EXPECT_EQ(guest->draft()->note, guestNote()) << c.name;
            EXPECT_EQ(contents(inStore(u"draft.json"_s)), firstDraft) << c.name;
            EXPECT_EQ(contents(inStore(noteAudio)), "first") << c.name;
            EXPECT_TRUE(QFile::exists(inStore(u"pending.m4a"_s))) << c.name << ": kept for another try";
        } else if (c.meanwhile == Meanwhile::cleared) {
            // The clear wins: the save ends without an error, but neither memory nor disk may hold
            // its draft afterwards.
            EXPECT_FALSE(outcome->error) << c.name;
            EXPECT_FALSE(guest->draft()) << c.name;
            EXPECT_FALSE(reloaded.draft()) << c.name;
            EXPECT_EQ(QDir(store()).entryList(QDir::Files), QStringList()) << c.name;
        } else {
            EXPECT_FALSE(outcome->error) << c.name;
            // Null in the case where the store went away; the checks on disk below apply to both
            // cases.
            if (guest) {
                EXPECT_FALSE(guest->saving()) << c.name;
                EXPECT_EQ(guest->draft()->note, second) << c.name;
            }
            ASSERT_TRUE(reloaded.draft()) << c.name;
            EXPECT_EQ(reloaded.draft()->note, second) << c.name;
            EXPECT_EQ(contents(inStore(secondAudio)), c.written) << c.name;
            EXPECT_FALSE(QFile::exists(inStore(noteAudio))) << c.name << ": the audio it replaced";
            EXPECT_FALSE(QFile::exists(inStore(u"pending.m4a"_s))) << c.name;
        }
    }

    // The first save of all: an import meanwhile is refused, not taken for one without a draft.
    QDir(store()).removeRecursively();
    GuestOnboardingDraftStore first(store(), clock);
    const QString pipe = pathTo(u"held.m4a"_s);
    QFile::remove(pipe);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto outcome = std::make_shared<test::TaskOutcome>();
    QCoro::Task<> saving = test::trackOutcome(first.save(guestNote(), QUrl::fromLocalFile(pipe)), outcome);
    auto script = std::make_shared<ImportScript>();
    // There is no draft yet, and without one an import ends quietly without calling the importer.
    // That would look like success while a note is still being saved, so a refusal is required.
    const auto importing = test::errorOf<GuestOnboardingError>(first.importDraft(accountA, importerFor(script)));
    EXPECT_EQ(importing ? std::optional(importing->kind()) : std::nullopt, Kind::alreadyImporting);
    int writer = -1;
    const auto copyWaits = [&] {
        writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        return writer >= 0;
    };
    ASSERT_TRUE(test::waitUntil(copyWaits, 30000));
    EXPECT_EQ(::write(writer, "audio", 5), 5);
    ::close(writer);
    ASSERT_TRUE(test::waitUntil([&] { return outcome->done; }, 30000));
    // Once the save has ended the same import goes through.
    test::runTask(first.importDraft(accountA, importerFor(script)));
    EXPECT_EQ(script->calls, 1);
    EXPECT_TRUE(first.hasImported(accountA));
}

TEST_F(GuestOnboardingDraftStoreTest, StagedRecordingTurnsStaleAfterSevenDays)
{
    GuestOnboardingDraftStore guest(store(), clock);
    EXPECT_FALSE(guest.pendingAudioURL());
    test::runTask(guest.stagePendingAudio(recording("staged")));
    const QString pending = inStore(u"pending.m4a"_s);
    EXPECT_EQ(contents(pending), "staged");
    EXPECT_EQ(QFileInfo(pending).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A staged recording has no note with a date, so its age is counted from the file's
    // modification time. The clock is set relative to that and not to noteMade.
    const QDateTime staged = QFileInfo(pending).lastModified().toUTC();

    clock.setWallTime(staged.addSecs(604'799));
    EXPECT_EQ(guest.pendingAudioURL(), QUrl::fromLocalFile(pending));
    // Here the limit is excluded: at 604,799 seconds the recording is offered, at 604,800 no
    // longer, whereas a draft stays at exactly seven days.
    clock.setWallTime(staged.addSecs(604'800));
    EXPECT_FALSE(guest.pendingAudioURL());
    // A stale recording is only hidden; asking for it does not delete the file, which the clear at
    // the end does.
    EXPECT_TRUE(QFile::exists(pending));

    EXPECT_THROW(test::runTask(guest.stagePendingAudio(QUrl(u"https://example.com/take.m4a"_s))), FileReadError);
    test::runTask(guest.clearAll());
    EXPECT_FALSE(QFile::exists(pending));
}

TEST_F(GuestOnboardingDraftStoreTest, AClearRemovesOnAWorkerBeforeTheNextSaveWrites)
{
    GuestOnboardingDraftStore guest(store(), clock);
    test::runTask(guest.stagePendingAudio(recording("staged", u"staged.m4a"_s)));
    test::runTask(guest.save(guestNote(), recording("first")));
    // The save removed the first staged file, so staging again gives the clear three files to
    // remove.
    test::runTask(guest.stagePendingAudio(recording("staged again", u"staged.m4a"_s)));
    const GuestOnboardingNote second = guestNote(u"5f0e0c1a-0000-4000-8000-000000000002"_s);
    std::optional<QCoro::Task<>> clearing;
    std::optional<QCoro::Task<>> saving;
    {
        // Keeps the workers from running until the end of this block, so what happens inside it is
        // the calling thread's work alone.
        test::HeldWorkers held;
        clearing.emplace(guest.clearAll());
        EXPECT_FALSE(guest.draft()) << "the draft is forgotten at once";
        // The folder may be on a disk that stalls: the calling thread removes nothing.
        EXPECT_TRUE(QFile::exists(inStore(u"draft.json"_s))) << "the draft was removed on the calling thread";
        EXPECT_TRUE(QFile::exists(inStore(noteAudio)));
        EXPECT_TRUE(QFile::exists(inStore(u"pending.m4a"_s)));
        // Started while the removal still waits. If the save did not queue behind it, the late
        // removal could take the new draft away as well.
        saving.emplace(guest.save(second, recording("second")));
        // Lets pending events run, so that a save which does not wait its turn gets the chance to
        // show it.
        test::settleEvents();
    }
    // Past the block the workers run again, and both tasks can be driven to their end.
    test::runTask(std::move(*clearing));
    test::runTask(std::move(*saving));
    // The removal came first: the new draft is whole on disk, the old one gone.
    const GuestOnboardingDraftStore reloaded(store(), clock);
    ASSERT_TRUE(reloaded.draft());
    EXPECT_EQ(reloaded.draft()->note, second);
    EXPECT_FALSE(QFile::exists(inStore(noteAudio)));
    EXPECT_FALSE(QFile::exists(inStore(u"pending.m4a"_s)));
}

} // namespace
} // namespace quorvel
