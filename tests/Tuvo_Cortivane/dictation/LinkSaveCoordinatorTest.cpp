/*
 * Checks what pressing the save key does with the clipboard: a copied link goes through the link
 * saver into a note store, copied chat messages go to the share-import endpoint, and anything else
 * is refused with a sentence. The fixture hands the coordinator its services as lambdas over its
 * own fields, so a test sets the clipboard, the sign-in or the shortcut and then presses. Results
 * show in the coordinator's phase, in the counters and in the recorded requests. Network replies
 * arrive in real time, while the time a card stays up follows a clock the test moves by hand.
 */
#include "BackendDouble.h"
#include "ManualClock.h"

#include "LinkSaveCoordinator.h"
#include "ShareImportClient.h"
#include "capture/SharedLinkSaver.h"
#include "notes/InMemoryEntryDataStore.h"
#include "support/NotificationCenter.h"
#include "support/UuidSource.h"
#include "EventWait.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel::test::linksaving {
namespace {

using Phase = LinkSaveCoordinator::Phase;
using Kind = LinkSaveCoordinator::FailureKind;

// Both steps of an import post to this one path; the "action" in the body tells them apart.
const QByteArray importPath = "/functions/v1/share-import";
const QString chatText = u"[12/03/2024, 09:15] Ana: lunch?\n[12/03/2024, 09:16] Bo: yes, at one\n"_s;

// The texts are taken by value so that they live in the coroutine itself and do not depend on the
// caller's copies.
QCoro::Task<LinkSaveCoordinator::Copied> readyCopied(QString text, QString uriList)
{
    co_return LinkSaveCoordinator::Copied{std::move(text), std::move(uriList)};
}

// The real link saver over an in-memory note store, the real share-import client against the backend
// double, the clipboard as two scripted texts.
class LinkSaveCoordinatorTest : public ::testing::Test
{
protected:
    // The store and the saver are built on the fixture's clock and id source, so the coordinator
    // and the saver agree on the time when a test advances it.
    LinkSaveCoordinatorTest()
        : store(clock, uuids)
        , saver(store, [this] { return clock.now(); }, uuids)
    {
        store.userId = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
        LinkSaveCoordinator::Services services;
        // The lambdas read the fixture's fields when they are called, so a test can change them
        // between two presses without configuring again.
        services.isAuthenticated = [this] { return signedIn; };
        services.readClipboard = [this] { return readyCopied(plainText, uriList); };
        services.saveLink = [this](QUrl url) -> QCoro::Task<SharedLinkSaveOutcome> {
            // Counted before the saver runs, so an attempt that fails would count too.
            ++saves;
            co_return co_await saver.save(std::move(url), QString());
        };
        services.importClient = [this]() -> QCoro::Task<std::unique_ptr<ShareImportClient>> {
            // Each import gets a client of its own with this access token, which a test below
            // looks for in the Authorization header.
            co_return std::make_unique<ShareImportClient>(backend.url(), u"anon-key"_s, u"access-9"_s, network, clock);
        };
        services.postRefreshed = [this] { notifications.post(LinkSaveCoordinator::refreshedNotification); };
        services.shortcutText = [this] { return shortcut; };
        services.currentUserId = [this] { return userId; };
        services.presentHUD = [this] { ++shows; };
        services.hideHUD = [this] { ++hides; };
        services.clock = &clock;
        services.uuids = &uuids;
        coordinator.configure(std::move(services));
        notifications.addObserver(LinkSaveCoordinator::refreshedNotification, &observer, [this](const Notification &) { ++refreshes; });
    }

    // Presses the hot key and waits (real network to the double) until the run has its result.
    void press()
    {
        // Waits until the run has left both of its working phases. Virtual time does not move
        // meanwhile, so the result's card cannot time out before the test looks at it. A failed
        // assertion here ends this helper but not the test that called it.
        coordinator.saveCopied();
        ASSERT_TRUE(test::waitUntil([&] { return coordinator.phase() != Phase::saving && coordinator.phase() != Phase::importingChat; },
                                    10000));
    }
    void beginReplies(const nlohmann::ordered_json &begin)
    {
        // The reply is captured by value, because the handler is still called after this function
        // has returned. A request with the action "finish" gets the closing reply, any other
        // request gets the reply passed in.
        backend.on("POST", importPath, [begin](const RecordedRequest &request) {
            if (request.json()["action"] == "finish")
                return ScriptedReply::json(200, {{"status", 200}, {"entry_id", "e-new"}});
            return ScriptedReply::json(200, begin);
        });
    }
    static nlohmann::ordered_json begin(nlohmann::ordered_json extra)
    {
        // A complete reply with nothing to report. The fields in `extra` replace or join these, so
        // a test names just what matters to it.
        nlohmann::ordered_json reply = {{"new_messages", 0},
                                        {"needs_self_name", false},
                                        {"participants", nlohmann::json::array()},
                                        {"uploads", nlohmann::json::array()},
                                        {"plain_note_only", false}};
        // An empty `{}` argument arrives as null, and `update` throws when it is given something
        // other than an object.
        if (extra.is_object())
            reply.update(extra);
        return reply;
    }
    // Without a failure this gives an empty value, so a comparison with the expected kind fails as
    // a check and nothing absent is dereferenced.
    std::optional<Kind> failureKind() const
    {
        return coordinator.failure() ? std::optional<Kind>(coordinator.failure()->kind) : std::nullopt;
    }

    // The order of these fields matters: the clock and the id source come before the store and the
    // saver built on them, and the coordinator comes after the saver, the backend, the network and
    // the notifications, so it is destroyed before them.
    ManualClock clock;
    SequentialUuidSource uuids;
    InMemoryEntryDataStore store;
    SharedLinkSaver saver;
    BackendDouble backend;
    QNetworkAccessManager network;
    NotificationCenter notifications;
    QObject observer;
    LinkSaveCoordinator coordinator;
    bool signedIn = true;
    QString plainText, uriList, shortcut = u"Meta+Shift+S"_s;
    // The same id as the store's, so both sides speak of one account.
    std::optional<QUuid> userId = QUuid::fromString(u"2B5A1C9E-0000-4000-8000-0000000000AB"_s);
    int shows = 0, hides = 0, saves = 0, refreshes = 0;
};

TEST_F(LinkSaveCoordinatorTest, ACopiedLinkIsSavedOnceAMinute)
{
    plainText = u"  https://www.Example.com/watch?v=1 \n"_s;
    press();
    EXPECT_EQ(coordinator.phase(), Phase::saved);
    EXPECT_EQ(coordinator.host(), u"example.com"_s);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(store.entries.size(), 1);

    // Still within a minute of the first save, so the same link adds no second entry.
    clock.advance(30s);
    press();
    EXPECT_EQ(coordinator.phase(), Phase::alreadySaved);
    EXPECT_EQ(refreshes, 2) << "a refresh also when it was already saved";
    EXPECT_EQ(store.entries.size(), 1);
    // The card for a link already saved stays for 2400 ms: still there at 2399, gone one
    // millisecond later.
    clock.advance(2399ms);
    EXPECT_EQ(coordinator.phase(), Phase::alreadySaved);
    clock.advance(1ms);
    EXPECT_EQ(coordinator.phase(), Phase::idle);

    // Now 30 + 2.4 + 31 = 63.4 s after the first save but just 33.4 s after the repeat. The link
    // is saved again, so the minute counts from the save and a repeat does not extend it.
    clock.advance(31s);
    press();
    EXPECT_EQ(coordinator.phase(), Phase::saved);
    EXPECT_EQ(store.entries.size(), 2);
}

TEST_F(LinkSaveCoordinatorTest, TheLinkComesFromThePlainTextThenTheUriList)
{
    // An empty `link` means that the clipboard holds no link to save.
    struct Case
    {
        const char *name;
        QString plain;
        QString uris;
        std::optional<QString> link;
    };
    const QList<Case> cases{
        {"plain text", u"https://a.example/x"_s, {}, u"https://a.example/x"_s},
        {"uri list only", {}, u"# a comment\r\nhttps://b.example/y\r\n"_s, u"https://b.example/y"_s},
        {"plain text wins", u"http://c.example"_s, u"https://b.example/y"_s, u"http://c.example"_s},
        {"words around a link", u"see https://a.example/x now"_s, {}, std::nullopt},
        {"another scheme", u"ftp://files.example/a"_s, u"file:///etc/passwd"_s, std::nullopt},
        {"no host", u"https:///path"_s, u"mailto:a@b.example"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<QUrl> link = LinkSaveCoordinator::clipboardLink({c.plain, c.uris});
        // Compared as text, with an empty value standing for no link on either side.
        EXPECT_EQ(link ? std::optional<QString>(link->toString()) : std::nullopt, c.link) << c.name;
    }
}

TEST_F(LinkSaveCoordinatorTest, NeitherLinkNorChatAndSignedOutAreRefused)
{
    plainText = u"just words"_s;
    press();
    EXPECT_EQ(failureKind(), Kind::noLink);
    EXPECT_EQ(coordinator.failureMessage(), u"Copy a link or chat messages first, then press Meta+Shift+S."_s);
    // The message is put together when it is asked for: with no new press it follows the changed
    // shortcut, and a dash stands in for an empty one.
    shortcut.clear();
    EXPECT_EQ(coordinator.failureMessage(), u"Copy a link or chat messages first, then press —."_s);
    // An error stays for 4000 ms, longer than the 2400 ms of the card for a link already saved.
    clock.advance(3999ms);
    EXPECT_EQ(coordinator.phase(), Phase::error);
    clock.advance(1ms);
    EXPECT_EQ(coordinator.phase(), Phase::idle);

    signedIn = false;
    // A link that would be accepted otherwise, so the refusal can come from nothing but the
    // missing sign-in.
    plainText = u"https://a.example"_s;
    press();
    EXPECT_EQ(coordinator.failureMessage(), u"Sign in to Tuvo Cortivane to save links."_s);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(LinkSaveCoordinatorTest, CopiedChatMessagesGoToShareImport)
{
    plainText = chatText;
    // The "match" names an earlier note of this chat, so the messages are added to it: the title
    // comes from the match and the count from "new_messages".
    beginReplies(begin({{"import_id", "imp-1"}, {"match", {{"entry_id", "e-9"}, {"title", "Family group"}}}, {"new_messages", 4}}));
    press();
    EXPECT_EQ(coordinator.phase(), Phase::chatAdded);
    EXPECT_EQ(coordinator.title(), u"Family group"_s);
    EXPECT_EQ(coordinator.count(), 4);
    EXPECT_EQ(refreshes, 1);
    // One request begins the import and one finishes it. This has to hold before the two are read
    // by index below.
    ASSERT_EQ(backend.requests().size(), 2);
    const nlohmann::ordered_json sent = backend.requests()[0].json();
    EXPECT_EQ(sent["chat"]["text"], chatText.toStdString());
    const std::string entryId = sent["entry_id"];
    // Compares the id with its own lower-case form, so the check holds whatever id was drawn.
    EXPECT_EQ(QString::fromStdString(entryId), QString::fromStdString(entryId).toLower());
    EXPECT_EQ(backend.requests()[0].header("Authorization"), "Bearer access-9");
    // Converted to the plain JSON type, because the ordered one also compares the order of the
    // keys, which does not matter here.
    EXPECT_EQ(nlohmann::json(backend.requests()[1].json()), nlohmann::json({{"action", "finish"}, {"import_id", "imp-1"}}));

    // No earlier note of this chat.
    backend.clearRequests();
    // An import id without a match means that a new note is made of the chat.
    beginReplies(begin({{"import_id", "imp-2"}}));
    press();
    EXPECT_EQ(coordinator.phase(), Phase::chatCreated);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(LinkSaveCoordinatorTest, ChatRepliesThatEndWithoutAFinish)
{
    plainText = chatText;
    // `text` is the failure message in the rows that end in an error and the card's title in the
    // others.
    struct Case
    {
        const char *name;
        ScriptedReply reply;
        Phase phase;
        QString text;
    };
    // An up-to-date chat takes its title from the match, or "this chat" without one. The "nothing
    // to finish" row has neither an import id nor the up-to-date mark, so there is no next step to
    // take. The last row has an import id but lacks the other fields of a full reply, and is
    // treated like a server failure. A 422 gives the same sentence as a clipboard without a link
    // or chat.
    const QList<Case> cases{
        {"up to date, no note", ScriptedReply::json(200, begin({{"up_to_date", true}})), Phase::chatUpToDate, u"this chat"_s},
        {"up to date", ScriptedReply::json(200, begin({{"up_to_date", true}, {"match", {{"entry_id", "e"}, {"title", "Book club"}}}})),
         Phase::chatUpToDate, u"Book club"_s},
        {"nothing to finish", ScriptedReply::json(200, begin({})), Phase::error, u"Couldn't save the chat."_s},
        {"422", ScriptedReply::json(422, {}), Phase::error, u"Copy a link or chat messages first, then press Meta+Shift+S."_s},
        {"429", ScriptedReply::json(429, {}), Phase::error, u"Too many imports. Try again in a minute."_s},
        {"500", ScriptedReply::json(500, {}), Phase::error, u"Couldn't save the chat."_s},
        {"undecodable", ScriptedReply::json(200, {{"import_id", "x"}}), Phase::error, u"Couldn't save the chat."_s},
    };
    for (const Case &c : cases) {
        backend.clearRequests();
        backend.on("POST", importPath, c.reply);
        press();
        EXPECT_EQ(coordinator.phase(), c.phase) << c.name;
        EXPECT_EQ(c.phase == Phase::error ? coordinator.failureMessage() : coordinator.title(), c.text) << c.name;
        // The single request is the one that begins the import; no finish follows in these cases.
        EXPECT_EQ(backend.requests().size(), 1) << c.name;
    }
    // Nothing was stored in any of these runs, the up-to-date ones included, so no refresh is
    // announced.
    EXPECT_EQ(refreshes, 0);
}

// Whichever result arrived last used to show, even one of a run the user had dismissed.
TEST_F(LinkSaveCoordinatorTest, OnlyTheNewestRunsResultReachesTheCard)
{
    plainText = chatText;
    ScriptedReply held = ScriptedReply::json(200, begin({{"import_id", "imp-1"}}));
    // The handler keeps this reply back until it is released, which leaves the first run waiting
    // in the middle of its import.
    held.hold = true;
    backend.on("POST", importPath, held);
    coordinator.saveCopied();
    ASSERT_TRUE(test::waitUntil([&] { return backend.requests().size() == 1; }, 10000));
    coordinator.saveCopied();
    EXPECT_EQ(backend.requests().size(), 1) << "one save at a time";

    // Ends the first run for the user while its request is still open, so the next press can start
    // a new one.
    coordinator.dismiss();
    plainText = u"https://news.example/a"_s;
    press();
    ASSERT_EQ(coordinator.phase(), Phase::saved);
    // Read before the release: the held reply carries an import id, so a run that still counted
    // would go on to send a finish and raise this number.
    const qsizetype sent = backend.requests().size();
    backend.releaseHeldReplies();
    // The stale run's answer has come back to it, and what it sent next has been answered or is held.
    ASSERT_TRUE(test::waitUntil([&] { return test::networkIdle(network) || backend.heldReplyCount() > 0; }, 10000));
    // Lets the stale run act on the answer it has received before the checks; without the two
    // waits they could pass merely because it had not got that far.
    ASSERT_TRUE(test::settleEvents());
    EXPECT_EQ(backend.requests().size(), sent) << "the stale run sent nothing more";
    EXPECT_EQ(coordinator.phase(), Phase::saved);
    EXPECT_EQ(coordinator.host(), u"news.example"_s);
}

TEST_F(LinkSaveCoordinatorTest, TheDemoShowsFixedCardsAndTheProbeWritesItsReport)
{
    EXPECT_TRUE(coordinator.runLaunchProbe({u"tuvo-cortivane"_s, u"--demo-link-save"_s, u"chatAdded"_s}, {}));
    EXPECT_EQ(coordinator.phase(), Phase::chatAdded);
    EXPECT_EQ(coordinator.title(), u"Family group"_s);
    EXPECT_EQ(coordinator.count(), 12);
    // Far longer than the 2400 ms and 4000 ms after which the cards of real runs disappear.
    clock.advance(1min);
    EXPECT_EQ(coordinator.phase(), Phase::chatAdded) << "no timer for a demonstration";
    // Not a link: no probe, the demo still runs.
    EXPECT_TRUE(coordinator.runLaunchProbe({u"tuvo-cortivane"_s, u"--probe-link-save"_s, u"not a link"_s, u"--demo-link-save"_s, u"error"_s}, {}));
    EXPECT_EQ(failureKind(), Kind::noLink);
    // An unknown card name is not taken as a demonstration, and the result says that nothing was
    // started.
    EXPECT_FALSE(coordinator.runLaunchProbe({u"tuvo-cortivane"_s, u"--demo-link-save"_s, u"other"_s}, {}));

    // The probe saves through the real saver into a store of its own, under an account of its own, signed in
    // or not: nothing of it reaches the account's saver or store.
    QTemporaryDir folder;
    // The signed-in pass has to come first, because the other one clears both user ids and does
    // not put them back.
    for (const bool signedInToo : {true, false}) {
        SCOPED_TRACE(signedInToo ? "signed in" : "signed out");
        if (!signedInToo) {
            userId.reset();
            store.userId.reset();
        }
        // The first path lies in a folder that does not exist yet, so the probe has to create it.
        // The names differ so that the first report cannot satisfy the second pass's wait.
        const QString file = folder.filePath(signedInToo ? u"snapshots/link-save.txt"_s : u"again.txt"_s);
        ASSERT_TRUE(coordinator.runLaunchProbe({u"tuvo-cortivane"_s, u"--probe-link-save"_s, u"https://probe.example/p"_s}, file));
        ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(file); }, 5000));
        QFile report(file);
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(report.readAll()).split(u'\n');
        // Exactly three lines also means no line end after the last one, which would split off an
        // empty fourth.
        ASSERT_EQ(lines.size(), 3);
        // The probe's own account id, different from the fixture's and the same in both passes.
        EXPECT_EQ(lines[0], u"user=e0a77ad0-0000-4000-8000-00000000115e"_s);
        EXPECT_EQ(lines[1], u"outcome=summarizing"_s);
        // Skips the six characters of "entry=" and requires the rest to parse as a UUID; text that
        // does not parse gives a null one.
        EXPECT_TRUE(lines[2].startsWith(u"entry="_s) && !QUuid::fromString(lines[2].mid(6)).isNull()) << lines[2].toStdString();
        EXPECT_EQ(saves, 0);
        EXPECT_TRUE(store.entries.isEmpty());
        // Checks the calls as well as the entries, so that even a read of the account's store
        // would be noticed.
        EXPECT_TRUE(store.calls.isEmpty());
    }
}

} // namespace
} // namespace quorvel::test::linksaving
