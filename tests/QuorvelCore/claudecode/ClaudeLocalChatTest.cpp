/*
 * Checks the local side of Claude chats with made-up data: which chats get opened in the desktop
 * app, how session files become summaries and rows, how process records are read, and whether a
 * reply may go into a chat. Times, process lookups and file contents are passed in as arguments or
 * callbacks, so the tests depend on no real clock, folder or process. Parsed records feed the
 * later steps: ClaudeDesktopChat is matched to a project and turned into a CCSession, and
 * ClaudeChatProcess entries are what ClaudeReplyGate decides on. Most rules are laid out as case
 * tables whose rows sit right at a limit or set two rules against each other.
 */
#include "claudecode/ClaudeChatImport.h"
#include "claudecode/ClaudeDesktopChat.h"
#include "claudecode/ClaudeReplyGate.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QtCore/QMap>
#include <QtCore/QTimeZone>

#include <limits>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// Contains letters, so its upper-case form is a different text. The tests on keeping or ignoring
// case depend on that.
const QString localChatId = u"0f8e3c1a-5b2d-4e6f-9a7b-1c2d3e4f5a6b"_s;
const QDateTime localChatNoon(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// A UTC time on the same day as `localChatNoon` and the timestamps in the message log, so that
// results can be compared directly in any local time zone.
QDateTime localChatAt(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second), Qt::UTC);
}

// ---- import list ---------------------------------------------------------------------------------

TEST(ClaudeChatImportTest, OnlyFinishedWorkWithAUuidSessionIsImported)
{
    // A job qualifies when its kind isn't "ask", its mode isn't "chat" and its session is a UUID
    // in either case. Kind and mode are compared exactly, which the last row shows: "Ask" and
    // "Chat" exclude nothing.
    const struct
    {
        QString kind, mode;
        std::optional<QString> session;
        bool expected;
    } cases[] = {
        {u"chat"_s, u"plan"_s, localChatId, true},
        {u"job"_s, u"build"_s, localChatId.toUpper(), true},
        {u"ask"_s, u"plan"_s, localChatId, false},
        {u"chat"_s, u"chat"_s, localChatId, false},
        {u"chat"_s, u"plan"_s, std::nullopt, false},
        {u"chat"_s, u"plan"_s, u"abc"_s, false},
        {u"Ask"_s, u"Chat"_s, localChatId, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ccJobImportsChat(c.kind, c.mode, c.session), c.expected) << c.kind.toStdString() << "/" << c.mode.toStdString();
}

TEST(ClaudeChatImportTest, ResumeLinkKeepsTheIdsCaseAndNeedsAUuid)
{
    EXPECT_EQ(ClaudeDesktopChat::resumeURL(localChatId)->toString(), u"claude://resume?session="_s + localChatId);
    EXPECT_EQ(ClaudeDesktopChat::resumeURL(localChatId.toUpper())->toString(),
              u"claude://resume?session="_s + localChatId.toUpper());
    // QUuid parsing would accept the form in braces, so a plain parse is too lenient as a check.
    // Text such as "-x&session=1" must be refused as well, since it would add a second parameter
    // to the link.
    for (const QString &bad : {u"abc"_s, u"{"_s + localChatId + u"}"_s, u"-x&session=1"_s, QString()})
        EXPECT_FALSE(ClaudeDesktopChat::resumeURL(bad)) << bad.toStdString();
}

TEST(ClaudeChatImportTest, AddingKeepsAnEntryAlreadyPendingAsItWas)
{
    using ClaudeChatImport::Pending;
    // The entry has two attempts and its own time. Adding the same id 99 s later must change
    // neither, or repeated requests would restart the one-day limit and the count of attempts. A
    // new id goes to the end with no attempts and no time of a last try.
    const QList<Pending> list{{u"a"_s, localChatNoon, 2, localChatNoon.addSecs(5)}};
    EXPECT_EQ(ClaudeChatImport::addPending(u"a"_s, list, localChatNoon.addSecs(99)), list);
    const QList<Pending> grown = ClaudeChatImport::addPending(u"b"_s, list, localChatNoon.addSecs(99));
    ASSERT_EQ(grown.size(), 2);
    EXPECT_EQ(grown[0], list[0]);
    EXPECT_EQ(grown[1], (Pending{u"b"_s, localChatNoon.addSecs(99), 0, std::nullopt}));
}

TEST(ClaudeChatImportTest, StepRowsDecideEachEntry)
{
    using ClaudeChatImport::Pending;
    const QDateTime now = localChatNoon;
    // Makes an entry added an hour ago, well inside the one-day limit, so the outcome depends on
    // the attempts and the time since the last one.
    const auto tried = [&](qint64 attempts, int secondsAgo) {
        return Pending{u"s"_s, now.addSecs(-3600), attempts, now.addSecs(-secondsAgo)};
    };
    const Pending fresh{u"s"_s, now.addSecs(-3600), 0, std::nullopt};
    // Names the three outcomes of one step: the entry leaves the list, stays unchanged, or is
    // opened and stays with its attempt counted.
    enum Outcome { dropped, kept, opened };
    // An entry opens when the app runs, idle time is at least 20.0 s and the last try is at least
    // 30 s old. An imported chat is dropped, even one that is running. An entry is also dropped
    // once it is more than 86,400 s old, or after three attempts when 30 s have passed since the
    // last or no time is stored. These limits hold exactly: 86,400 s still counts and 86,401 s
    // doesn't.
    const struct
    {
        const char *name;
        Pending entry;
        bool appRunning;
        double idle;
        bool running, imported;
        Outcome expected;
    } cases[] = {
        {"quiet at exactly 20.0 s", fresh, true, 20.0, false, false, opened},
        {"19.9 s is not quiet", fresh, true, 19.9, false, false, kept},
        {"app not running is never quiet", fresh, false, 1000, false, false, kept},
        {"tried 29 s ago waits", tried(1, 29), true, 100, false, false, kept},
        {"tried 30 s ago opens again", tried(1, 30), true, 100, false, false, opened},
        {"tried long ago but not quiet", tried(1, 300), false, 100, false, false, kept},
        {"running is kept, not counted", fresh, true, 100, true, false, kept},
        {"imported wins over running", fresh, true, 100, true, true, dropped},
        {"added 86,400 s ago still counts", Pending{u"s"_s, now.addSecs(-86400), 0, std::nullopt}, true, 100, false, false, opened},
        {"added 86,401 s ago is dropped", Pending{u"s"_s, now.addSecs(-86401), 0, std::nullopt}, true, 100, false, false, dropped},
        {"three attempts, 29 s ago, kept", tried(3, 29), true, 100, false, false, kept},
        {"three attempts, 30 s ago, dropped even when not quiet", tried(3, 30), false, 1000, false, false, dropped},
        {"stored with three attempts and no time", Pending{u"s"_s, now.addSecs(-10), 3, std::nullopt}, true, 100, false, false, dropped},
    };
    for (const auto &c : cases) {
        ClaudeChatImport::Scene scene;
        scene.appRunning = c.appRunning;
        scene.idle = c.idle;
        scene.now = now;
        if (c.running)
            scene.running.insert(u"s"_s);
        if (c.imported)
            scene.imported.insert(u"s"_s);
        const ClaudeChatImport::Step result = ClaudeChatImport::step({c.entry}, scene);
        // Left empty, this stands for a dropped entry: nothing to open and nothing to keep.
        ClaudeChatImport::Step expected;
        if (c.expected == kept)
            expected.keep = {c.entry};
        // Opening doesn't remove the entry. It is kept with one more attempt and the present time,
        // so that a later step can drop it once imported, try again after 30 s, or give up after
        // the third try.
        if (c.expected == opened) {
            Pending changed = c.entry;
            changed.attempts += 1;
            changed.lastTriedAt = now;
            expected = {{u"s"_s}, {changed}};
        }
        EXPECT_EQ(result, expected) << c.name;
    }
}

TEST(ClaudeChatImportTest, StepKeepsListOrderAndOpensInOrder)
{
    using ClaudeChatImport::Pending;
    // With the scene's time at noon plus 20 s, "a" and "c" have no earlier try and open, "gone" is
    // imported and drops out, and "b" was tried 10 s before and waits.
    const QList<Pending> list{{u"a"_s, localChatNoon, 0, std::nullopt},
                              {u"gone"_s, localChatNoon, 0, std::nullopt},
                              {u"b"_s, localChatNoon, 1, localChatNoon.addSecs(10)},
                              {u"c"_s, localChatNoon, 0, std::nullopt}};
    const ClaudeChatImport::Step result =
        ClaudeChatImport::step(list, {{u"gone"_s}, {}, 30.0, true, localChatNoon.addSecs(20)});
    EXPECT_EQ(result.open, (QStringList{u"a"_s, u"c"_s}));
    // Waiting and opened entries share one list in their original order, so "b" keeps its place
    // between "a" and "c" and is unchanged.
    ASSERT_EQ(result.keep.size(), 3);
    EXPECT_EQ(result.keep[0].sessionId, u"a"_s);
    EXPECT_EQ(result.keep[1], list[2]);
    EXPECT_EQ(result.keep[2].attempts, 1);
    EXPECT_EQ(ClaudeChatImport::step({}, {}), ClaudeChatImport::Step{});
}

TEST(ClaudeChatImportTest, StoredListRoundTripsAndBadStorageIsEmpty)
{
    using ClaudeChatImport::Pending;
    const QList<Pending> list{{u"a"_s, localChatNoon, 0, std::nullopt}, {u"b"_s, localChatNoon, 2, localChatNoon.addSecs(31)}};
    EXPECT_EQ(ClaudeChatImport::decode(ClaudeChatImport::encode(list)), list);
    // Seconds since 2001-01-01, the stored form.
    EXPECT_EQ(ClaudeChatImport::decode(R"([{"sessionId":"x","addedAt":1,"attempts":1,"lastTriedAt":null}])"),
              (QList<Pending>{{u"x"_s, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), Qt::UTC), 1, std::nullopt}}));
    // An unset time is left out when writing, yet the stored list above with an explicit null
    // reads back the same way.
    EXPECT_FALSE(ClaudeChatImport::encode({list[0]}).contains("lastTriedAt"));
    // One entry without its attempts or its added time empties the whole result, as does text that
    // isn't a JSON array of objects. Stored data that can't be read costs the pending list but
    // raises no error.
    for (const char *bad : {"", "{}", "[1]", R"([{"sessionId":"x","addedAt":1}])", R"([{"sessionId":"x","attempts":0}])"})
        EXPECT_TRUE(ClaudeChatImport::decode(bad).isEmpty()) << bad;
}

TEST(ClaudeChatPhaseTest, JobStatusesGiveTheirPhase)
{
    // Builds a job with just the fields that decide the phase. The summary is set separately,
    // since the call to make passes the spoken text and the error but not the summary.
    const auto job = [](CCJobStatus status, std::optional<QString> spoken = {}, std::optional<QString> summary = {},
                        std::optional<QString> error = {}) {
        CCJob j = CCJob::make({}, {}, u"chat"_s, u"chat"_s, u"t"_s, status, {}, {}, spoken, error);
        j.resultSummary = summary;
        return std::optional(j);
    };
    using P = ClaudeChatPhase;
    EXPECT_EQ(P::forJob(std::nullopt), P::idle());
    EXPECT_EQ(P::forJob(job(CCJobStatus::queued)), P::working());
    EXPECT_EQ(P::forJob(job(CCJobStatus::running)), P::working());
    // The spoken text is blank, so it counts as missing and the summary is used, trimmed from "
    // All set\n" to "All set". With neither, the next line expects the fixed "Done.".
    EXPECT_EQ(P::forJob(job(CCJobStatus::done, u"   "_s, u" All set\n"_s)), P::answered(u"All set"_s));
    EXPECT_EQ(P::forJob(job(CCJobStatus::done)), P::answered(u"Done."_s));
    EXPECT_EQ(P::forJob(job(CCJobStatus::failed)), P::failed(u"The chat didn't finish."_s));
    // An expired job is shown as failed and brings its own error text; the fixed sentence above is
    // for a job that has none.
    EXPECT_EQ(P::forJob(job(CCJobStatus::expired, {}, {}, u"Timed out"_s)), P::failed(u"Timed out"_s));
    // These statuses look the same as having no job at all, so a cancelled, refused or unconfirmed
    // job shows neither an answer nor a failure.
    for (CCJobStatus s : {CCJobStatus::cancelled, CCJobStatus::refused, CCJobStatus::awaitingConfirmation})
        EXPECT_EQ(P::forJob(job(s)), P::idle());
}

// ---- desktop chat summary --------------------------------------------------------------------------

TEST(ClaudeDesktopChatTest, SessionFilesBecomeSummaries)
{
    // A summary needs a JSON object with a session id and a folder. An empty id or folder counts
    // as missing.
    EXPECT_FALSE(ClaudeDesktopChat::fromSessionFile("not json"));
    EXPECT_FALSE(ClaudeDesktopChat::fromSessionFile("[1]"));
    EXPECT_FALSE(ClaudeDesktopChat::fromSessionFile(R"({"cliSessionId":"","cwd":"/a"})"));
    EXPECT_FALSE(ClaudeDesktopChat::fromSessionFile(R"({"cliSessionId":"s","cwd":""})"));

    // An empty `cwd` is filled from `originCwd`, which is enough to accept the file. The title
    // gets a placeholder, and hasTitle() must still tell it from a real one.
    const auto origin = ClaudeDesktopChat::fromSessionFile(R"({"cliSessionId":"s","cwd":"","originCwd":"/r"})");
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->cwd, u"/r"_s);
    EXPECT_EQ(origin->originCwd, u"/r"_s);
    EXPECT_EQ(origin->title, u"Untitled chat"_s);
    EXPECT_FALSE(origin->hasTitle());

    // Mixes values of the wrong type with blank and padded texts. Such a field falls back to unset
    // or false by itself and doesn't cause the whole file to be refused.
    const auto full = ClaudeDesktopChat::fromSessionFile(R"({"cliSessionId":"s","cwd":"/r/w","originCwd":"/r",
        "title":"Fix it","branch":"","prUrl":7,"worktreePath":"/r/w","isArchived":"yes","lastActivityAt":250,
        "latestUserFrameAt":"1000","postTurnSummary":{"status_category":"  ","status_detail":"   ","needs_action":" Look\n"},
        "turnWrapUp":{"description":" Done it ","needsUser":true},"model":" opus ","effort":"","permissionMode":3})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->cwd, u"/r/w"_s);
    EXPECT_EQ(full->originCwd, u"/r"_s);
    // Blank texts aren't handled alike: an empty branch is kept as it is and the category keeps
    // its two spaces, while a blank status detail or effort becomes unset. Needs-action, wrap-up
    // and model are trimmed.
    EXPECT_EQ(full->branch, u""_s);
    EXPECT_FALSE(full->prUrl);
    EXPECT_EQ(full->worktreePath, u"/r/w"_s);
    EXPECT_FALSE(full->isArchived);
    // Numbers are milliseconds since 1970. The user frame time "1000" is a string and therefore
    // stays unset.
    EXPECT_EQ(full->lastActivityAt, QDateTime::fromMSecsSinceEpoch(250, Qt::UTC));
    EXPECT_FALSE(full->latestUserFrameAt);
    EXPECT_EQ(full->statusCategory, u"  "_s);
    EXPECT_FALSE(full->statusDetail);
    EXPECT_EQ(full->needsAction, u"Look"_s);
    EXPECT_EQ(full->wrapUp, u"Done it"_s);
    EXPECT_TRUE(full->wrapUpNeedsUser);
    EXPECT_EQ(full->model, u"opus"_s);
    EXPECT_FALSE(full->effort);
    EXPECT_FALSE(full->permissionMode);
    EXPECT_TRUE(full->hasTitle());
}

TEST(ClaudeDesktopChatTest, StateFollowsTheTurnThenTheStatus)
{
    ClaudeDesktopChat chat;
    // The user's message at 10:00 is later than the last turn edge at 9:59, so a turn is open. The
    // chat counts as working until its last activity is 1800 s old: from 10:10, that is still so
    // at 10:39:59 (1799 s) and over at 10:40:00, where the stored category decides.
    chat.latestUserFrameAt = localChatAt(10, 0);
    chat.lastTurnEdgeAt = localChatAt(9, 59);
    chat.lastActivityAt = localChatAt(10, 10);
    chat.statusCategory = u"completed"_s;
    // An infinite limit turns the ageing off, so an open turn still counts as working at 23:00.
    const double forever = std::numeric_limits<double>::infinity();
    EXPECT_EQ(chat.state(localChatAt(10, 39, 59), 1800), CCSessionState::working);
    EXPECT_EQ(chat.state(localChatAt(10, 40, 0), 1800), CCSessionState::done);
    EXPECT_EQ(chat.state(localChatAt(23, 0), forever), CCSessionState::working);
    // Equal times mean the turn has ended. Only a user message strictly later than the edge keeps
    // it open.
    chat.lastTurnEdgeAt = chat.latestUserFrameAt;
    EXPECT_EQ(chat.state(localChatAt(10, 11), forever), CCSessionState::done);

    // No times are set in these rows, so the category decides alone. It is compared exactly, so
    // "Completed" and blanks give idle, and a needs-action text wins even over "completed".
    const struct
    {
        std::optional<QString> category;
        bool needs;
        CCSessionState expected;
    } cases[] = {
        {std::nullopt, false, CCSessionState::idle},       {u"blocked"_s, false, CCSessionState::needsYou},
        {u"review_ready"_s, false, CCSessionState::needsYou}, {u"completed"_s, false, CCSessionState::done},
        {u"failed"_s, false, CCSessionState::failed},       {u"error"_s, false, CCSessionState::failed},
        {u"Completed"_s, false, CCSessionState::idle},      {u"  "_s, false, CCSessionState::idle},
        {u"completed"_s, true, CCSessionState::needsYou},
    };
    for (const auto &c : cases) {
        ClaudeDesktopChat quiet;
        quiet.statusCategory = c.category;
        if (c.needs)
            quiet.needsAction = u"Approve"_s;
        EXPECT_EQ(quiet.state(localChatNoon, 1800), c.expected) << c.category.value_or(u"-"_s).toStdString();
    }
}

TEST(ClaudeDesktopChatTest, SessionRowCutsAndPicksItsTexts)
{
    ClaudeDesktopChat chat;
    chat.cliSessionId = u"s"_s;
    // The placeholder counts as no title, so sessionRow takes the fallback passed to it, cut from
    // 400 to 300 characters. Without a fallback, the placeholder itself is used.
    chat.title = ClaudeDesktopChat::untitledTitle;
    chat.statusCategory = u"review_ready"_s;
    chat.wrapUp = QString(2500, u'w');
    chat.lastTurnReport = QString(4100, u'r');
    chat.branch = u"main"_s;
    chat.lastActivityAt = QDateTime::fromMSecsSinceEpoch(250, Qt::UTC);
    const QUuid project = QUuid::fromString(localChatId);
    const CCSession row = chat.sessionRow(project, localChatNoon, QString(400, u'f'));
    EXPECT_EQ(row.sessionId, u"s"_s);
    EXPECT_EQ(row.source, u"desktop"_s);
    EXPECT_EQ(row.title, QString(300, u'f'));
    EXPECT_EQ(row.state, CCSessionState::needsYou);
    // No status detail is set, so the wrap-up fills in. The same 2500 characters are cut to 1000
    // here and to 2000 for the recap.
    EXPECT_EQ(row.statusDetail, QString(1000, u'w'));
    // The limit of 1000 includes the lead-in: "Ready for your review: " has 23 characters, which
    // leaves 977 for the wrap-up.
    EXPECT_EQ(row.needsAction, u"Ready for your review: "_s + QString(977, u'w'));
    EXPECT_EQ(row.recap, QString(2000, u'w'));
    EXPECT_EQ(row.report, QString(4000, u'r'));
    EXPECT_EQ(row.branch, u"main"_s);
    EXPECT_EQ(row.lastActivityAt, u"1970-01-01T00:00:00.250Z"_s);
    EXPECT_EQ(QUuid::fromString(*row.projectId), project);
    EXPECT_EQ(chat.sessionRow(project, localChatNoon).title, u"Untitled chat"_s);

    // Takes the sources away one by one. Without a wrap-up or a detail the review text falls back
    // to the title, and a detail is preferred to the title once it is set.
    chat.wrapUp.reset();
    EXPECT_EQ(chat.sessionRow(project, localChatNoon).needsAction, u"Ready for your review: Untitled chat"_s);
    chat.statusDetail = u"Check the diff"_s;
    EXPECT_EQ(chat.sessionRow(project, localChatNoon).needsAction, u"Ready for your review: Check the diff"_s);
    // The review sentence belongs to "review_ready". With "blocked" or "completed" no such text is
    // made up, and a detail like "Fine" isn't passed on as something to act on.
    chat.statusCategory = u"blocked"_s;
    chat.statusDetail.reset();
    const CCSession blocked = chat.sessionRow(project, localChatNoon);
    EXPECT_EQ(blocked.needsAction, u""_s);
    EXPECT_EQ(blocked.recap, u""_s);
    chat.statusCategory = u"completed"_s;
    chat.statusDetail = u"Fine"_s;
    EXPECT_EQ(chat.sessionRow(project, localChatNoon).needsAction, u""_s);
}

TEST(ClaudeDesktopChatTest, BestMatchPrefersTheDeepestRepository)
{
    const auto project = [](const char *name, const char *path) {
        CCProject p;
        p.name = QString::fromUtf8(name);
        p.repoPath = QString::fromUtf8(path);
        return p;
    };
    // The first chat lies inside all three repositories. The longer path beats "app", and "web"
    // and "web2" share a path, so the one listed first wins.
    const QList<CCProject> projects{project("app", "/home/me/app"), project("web", "/home/me/app/web"),
                                    project("web2", "/home/me/app/web")};
    ClaudeDesktopChat chat;
    chat.cwd = chat.originCwd = u"/home/me/app/web/src"_s;
    EXPECT_EQ(CCProject::bestMatch(chat, projects)->name, u"web"_s);
    chat.cwd = chat.originCwd = u"/home/me/other"_s;
    EXPECT_FALSE(CCProject::bestMatch(chat, projects));
    // `originCwd` still points to the unrelated folder from the step before, so a match on `cwd`
    // alone must be enough.
    chat.cwd = u"/home/me/app/x"_s;
    EXPECT_EQ(CCProject::bestMatch(chat, projects)->name, u"app"_s);
    // The path begins with the same letters as "/home/me/app" but lies beside it. Matching has to
    // stop at whole folder names, which a plain prefix test wouldn't do.
    chat.cwd = chat.originCwd = u"/home/me/application"_s;
    EXPECT_FALSE(CCProject::bestMatch(chat, projects));
}

TEST(ClaudeDesktopChatTest, TitlesComeFromTheFirstSentence)
{
    const QString longLine = u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma"_s;
    // A title ends at the first line or sentence, with a colon ending one too, but the dot in
    // "v1.2" doesn't count. Outer quotes are removed, and text without letters or digits gives the
    // default. Over 60 characters the cut falls on a word: "kappa" ends at 56 and "lambda" would
    // reach 63. A single word of 70 has no such place and is cut at 60; the ellipsis comes on top.
    const struct
    {
        QString text, expected;
    } cases[] = {
        {u"  Add the export button. Then deploy it"_s, u"Add the export button"_s},
        {QString(), u"Claude Code chat"_s},
        {u"?!… 🙂 "_s, u"Claude Code chat"_s},
        {u"\"Why does it fail? Look\""_s, u"Why does it fail"_s},
        {u"Plan: ship it\nsecond line"_s, u"Plan"_s},
        {u"v1.2 is out"_s, u"v1.2 is out"_s},
        {longLine, u"alpha beta gamma delta epsilon zeta eta theta iota kappa…"_s},
        {QString(70, u'x'), QString(60, u'x') + u"…"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClaudeDesktopChat::titleFromText(c.text, 60), c.expected) << c.text.toStdString();
}

// ---- process records and the reply gate --------------------------------------------------------------

TEST(ClaudeChatProcessTest, RecordsNeedAPidAndASession)
{
    // Unknown keys are ignored. A status of the wrong type is read as empty, which matters later,
    // since the reply gate takes an empty status for a permission prompt.
    EXPECT_EQ(ClaudeChatProcess::parse(R"({"pid":42,"sessionId":"s","status":"idle","entrypoint":"cli","x":1})"),
              (ClaudeChatProcess{42, u"s"_s, u"idle"_s, u"cli"_s}));
    EXPECT_EQ(ClaudeChatProcess::parse(R"({"pid":42,"sessionId":"s","status":1})"), (ClaudeChatProcess{42, u"s"_s, {}, {}}));
    // The process id must be a JSON number that fits 32 bits, so "42" in quotes and 1e12 are both
    // refused.
    for (const char *bad : {"", "[]", R"({"sessionId":"s"})", R"({"pid":"42","sessionId":"s"})", R"({"pid":42,"sessionId":""})",
                            R"({"pid":42})", R"({"pid":1e12,"sessionId":"s"})"})
        EXPECT_FALSE(ClaudeChatProcess::parse(bad)) << bad;
}

// Stands in for the folder of process records. It scripts what successive reads return and which
// processes are gone, and notes reads and pauses so that tests can check how the reader went about
// it.
struct ProcessFolderFake
{
    QMap<QString, QList<QByteArray>> files; // each read takes the next version; the last one stays
    QSet<qint32> gone;
    QStringList reads;
    int pauses = 0;

    ClaudeProcessRead read(const QStringList &names)
    {
        // Runs the coroutine to its end before returning. The callbacks hold `this`, which is fine
        // because none of them is called after that.
        return QCoro::waitFor(ClaudeProcessRead::read(
            names,
            [this](const QString &name) -> std::optional<QByteArray> {
                // Noted before the lookup, so a read of a missing file is recorded as well.
                reads.append(name);
                if (!files.contains(name))
                    return std::nullopt;
                // A reference is needed: taking the first version must change the stored list, so
                // that a retry sees the next one. Each scripted file needs at least one version,
                // because first() requires a non-empty list.
                QList<QByteArray> &versions = files[name];
                return versions.size() > 1 ? versions.takeFirst() : versions.first();
            },
            [this](qint32 pid) { return gone.contains(pid); },
            [this]() -> QCoro::Task<> {
                // Counts the pause and returns at once, so the retry is tested without waiting.
                ++pauses;
                co_return;
            }));
    }
};

QByteArray processRecord(int pid, const char *session = "s")
{
    return QStringLiteral(R"({"pid":%1,"sessionId":"%2","status":"idle","entrypoint":"claude-desktop"})")
        .arg(pid)
        .arg(QString::fromUtf8(session))
        .toUtf8();
}

TEST(ClaudeProcessReadTest, GoneProcessesAreSkippedAndHalfWrittenOnesRetriedOnce)
{
    ProcessFolderFake folder;
    // Each file takes another path. 4242.json is skipped by the process id in its name; 10.json is
    // cut off at first and good on the retry; 11.json reads well but names a process that is gone;
    // notes.json has no process id for a name, so its garbage is neither retried nor reported as
    // unreadable.
    folder.files = {{u"4242.json"_s, {processRecord(4242)}},
                    {u"10.json"_s, {"{\"pid\":1", processRecord(10)}},
                    {u"11.json"_s, {processRecord(4242)}},
                    {u"notes.json"_s, {"garbage"}}};
    folder.gone = {4242};
    const ClaudeProcessRead result = folder.read({u"4242.json"_s, u"10.json"_s, u"11.json"_s, u"notes.json"_s});
    EXPECT_EQ(result, (ClaudeProcessRead{{*ClaudeChatProcess::parse(processRecord(10))}, false}));
    EXPECT_EQ(folder.pauses, 1);
    // 4242.json is never read; notes.json is read once only.
    EXPECT_EQ(folder.reads, (QStringList{u"10.json"_s, u"11.json"_s, u"notes.json"_s, u"10.json"_s}));
}

TEST(ClaudeProcessReadTest, SecondFailureEndsTheReadUnreadableKeepingEarlierOnes)
{
    ProcessFolderFake folder;
    // The first pass reads the four files, then follows one pause. The retry of 2.json fails again
    // and ends the read there, so 3.json isn't tried a second time although its next version is
    // good. Only process 1 is returned, marked as incomplete.
    folder.files = {{u"1.json"_s, {processRecord(1)}},
                    {u"2.json"_s, {"{"}},
                    {u"3.json"_s, {"{", processRecord(3)}},
                    {u"4.json"_s, {"{"}}};
    const ClaudeProcessRead result = folder.read({u"1.json"_s, u"2.json"_s, u"3.json"_s, u"4.json"_s});
    EXPECT_EQ(result, (ClaudeProcessRead{{*ClaudeChatProcess::parse(processRecord(1))}, true}));
    EXPECT_EQ(folder.reads.count(u"3.json"_s), 1);
    EXPECT_EQ(folder.reads.count(u"4.json"_s), 1);

    ProcessFolderFake clean;
    clean.files = {{u"x.json"_s, {"{"}}};
    // A broken file whose name isn't a process id triggers no pause and leaves the result complete
    // and empty.
    EXPECT_EQ(clean.read({u"x.json"_s}), ClaudeProcessRead{});
    EXPECT_EQ(clean.pauses, 0);
}

TEST(ClaudeReplyGateTest, RowsDecideInOrder)
{
    const QString desktop = u"/home/me/.config/Claude/claude-code/"_s;
    const auto process = [](qint32 pid, const char *status, const char *entry, const char *session = "s") {
        return ClaudeChatProcess{pid, QString::fromUtf8(session), QString::fromUtf8(status), QString::fromUtf8(entry)};
    };
    using G = ClaudeReplyGate;
    // Rows set rules against each other to fix their order. A terminal blocks even beside the
    // desktop app, and a permission prompt, seen as an empty status, comes before a busy process.
    // Unclear situations, such as a recent or open turn or unreadable records, give wait. The
    // first row has a process, but of another chat, so it doesn't count. Stopping a process is the
    // last outcome, reached when the desktop processes are idle and run from the desktop folder.
    const struct
    {
        const char *name;
        QList<ClaudeChatProcess> processes;
        bool turnRecent, turnOpen, unreadable;
        G expected;
    } cases[] = {
        {"no process", {process(5, "busy", "cli", "other")}, false, false, false, G::free()},
        {"no process, recent turn", {}, true, false, false, G::wait()},
        {"no process, unreadable", {}, false, false, true, G::wait()},
        {"terminal even beside desktop", {process(5, "idle", "claude-desktop"), process(6, "idle", "cli")}, false, false, false,
         G::blocked(u"That chat is open in a terminal"_s)},
        {"two earlier replies", {process(5, "busy", "sdk-cli"), process(6, "idle", "sdk-cli")}, false, false, false,
         G::blocked(u"An earlier reply is still running in that chat."_s)},
        {"prompt before busy", {process(5, "busy", "claude-desktop"), process(6, "", "claude-desktop")}, false, false, false,
         G::blocked(u"That chat is waiting on a permission prompt on this computer"_s)},
        {"busy desktop waits", {process(5, "busy", "claude-desktop")}, false, false, false, G::wait()},
        {"idle desktop, other program", {process(5, "idle", "claude-desktop"), process(7, "idle", "claude-desktop")}, false, false,
         false, G::blocked(u"That chat is open in another program"_s)},
        {"idle desktop, turn open", {process(5, "idle", "claude-desktop")}, false, true, false, G::wait()},
        {"idle desktop, unreadable", {process(5, "idle", "claude-desktop")}, false, false, true, G::wait()},
        {"idle desktop stops the first", {process(5, "idle", "claude-desktop"), process(6, "idle", "claude-desktop")}, false, false,
         false, G::stopFirst(5)},
    };
    for (const auto &c : cases) {
        QList<qint32> looked;
        // Process 7 runs from outside the desktop folder and the others from inside it. An
        // entrypoint of "claude-desktop" is therefore not enough; the program's path has to agree.
        const auto path = [&](qint32 pid) -> std::optional<QString> {
            looked.append(pid);
            if (pid == 7)
                return u"/usr/bin/claude"_s;
            return desktop + u"2.1/claude"_s;
        };
        EXPECT_EQ(G::check(c.processes, u"s"_s, c.turnRecent, c.turnOpen, c.unreadable, path, desktop), c.expected) << c.name;
    }
    // Path lookups stop at the first that fails.
    QList<qint32> looked;
    const auto none = [&](qint32 pid) -> std::optional<QString> {
        looked.append(pid);
        return std::nullopt;
    };
    // The verdict is ignored here, as only the lookups matter: the first process has no path, so
    // the second must not be looked up.
    G::check({process(5, "idle", "claude-desktop"), process(6, "idle", "claude-desktop")}, u"s"_s, false, false, false, none,
             desktop);
    EXPECT_EQ(looked, QList<qint32>{5});
}

TEST(ClaudeReplyGateTest, FolderGoneAndMovedOn)
{
    ClaudeDesktopChat chat;
    const QString gone = u"That chat's folder is gone, so your message is saved as a task."_s;
    // The same note covers a chat that isn't known and a known chat whose folder is missing; it is
    // left out only when both are there.
    EXPECT_EQ(ClaudeReplyGate::folderGoneNote(std::nullopt, true), gone);
    EXPECT_EQ(ClaudeReplyGate::folderGoneNote(chat, false), gone);
    EXPECT_FALSE(ClaudeReplyGate::folderGoneNote(chat, true));

    const QDateTime ten = localChatAt(10, 0), tenOne = localChatAt(10, 1);
    // The first time must be strictly later than the later of the other two. At least one of those
    // must be known, since without a reference nothing can be said to have moved on, and a missing
    // first time gives false as well.
    EXPECT_TRUE(ClaudeReplyGate::movedOn(tenOne, ten, std::nullopt));
    EXPECT_FALSE(ClaudeReplyGate::movedOn(ten, ten, std::nullopt));
    EXPECT_FALSE(ClaudeReplyGate::movedOn(tenOne, std::nullopt, std::nullopt));
    EXPECT_FALSE(ClaudeReplyGate::movedOn(std::nullopt, ten, ten));
    EXPECT_FALSE(ClaudeReplyGate::movedOn(tenOne, ten, tenOne));
    EXPECT_TRUE(ClaudeReplyGate::movedOn(tenOne, std::nullopt, ten));
}

TEST(ClaudeReplyGateTest, AfterReplyChecksTheDefaultBranchOnly)
{
    const ClaudeGitState before{u"main"_s, u"a1"_s, 2};
    // Checks run only for a chat that was on the default branch "main" before; one on "feature" or
    // on no branch gives no note, whatever changed. A switch of branch has its own sentence, and a
    // moved commit is reported ahead of changed files, as the second row has both. A commit that
    // can't be read afterwards counts as moved, but unset and empty are equal.
    const struct
    {
        ClaudeGitState before, after;
        std::optional<QString> expected;
    } cases[] = {
        {before, {u"main"_s, u"a1"_s, 3}, u"Uncommitted files in the main checkout changed during this reply."_s},
        {before, {u"main"_s, u"b2"_s, 3}, u"The default branch moved during this reply."_s},
        {before, {u"main"_s, std::nullopt, 2}, u"The default branch moved during this reply."_s},
        {before, before, std::nullopt},
        {before, {u"feature"_s, u"a1"_s, 2}, u"This chat's folder switched from main to feature during the reply."_s},
        {before, {std::nullopt, u"a1"_s, 2}, u"This chat's folder switched from main to no branch during the reply."_s},
        {{u""_s, u"a1"_s, 0}, {std::nullopt, u"zz"_s, 9}, std::nullopt},
        {{u"feature"_s, u"a1"_s, 0}, {u"feature"_s, u"zz"_s, 9}, std::nullopt},
        {{u"main"_s, std::nullopt, 0}, {u"main"_s, u""_s, 0}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClaudeReplyGate::checkAfterReply(c.before, c.after, u"main"_s), c.expected);
}

TEST(ClaudeReplyGateTest, ChatSplitNeedsTheSwitchAndALaterTime)
{
    const QDateTime start = localChatNoon;
    // A split needs a known time, strictly after the start, together with the switch. Taking away
    // one of these at a time gives false.
    EXPECT_FALSE(ClaudeReplyCheck::chatSplit(std::nullopt, start, true));
    EXPECT_TRUE(ClaudeReplyCheck::chatSplit(start.addSecs(1), start, true));
    EXPECT_FALSE(ClaudeReplyCheck::chatSplit(start.addSecs(1), start, false));
    EXPECT_FALSE(ClaudeReplyCheck::chatSplit(start, start, true));
}

TEST(ClaudeReplyGateTest, TypedMessagesAreUserTextNotToolResultsOrOurReply)
{
    // One JSON record per line, out of time order, with a broken last line that must be passed
    // over. The tool result at 10:06 and the meta record at 10:07 have the type "user" but weren't
    // typed by anyone, so neither may win.
    const QString log = uR"({"type":"user","message":{"content":"First"},"timestamp":"2026-03-02T10:00:00.000Z"}
{"type":"assistant","message":{"content":"Hi"},"timestamp":"2026-03-02T10:05:00.000Z"}
{"type":"user","message":{"content":[{"type":"tool_result","content":"ok"}]},"timestamp":"2026-03-02T10:06:00.000Z"}
{"type":"user","message":{"content":[{"type":"text","text":"Second"}]},"timestamp":"2026-03-02T10:02:00.000Z"}
{"type":"user","isMeta":true,"message":{"content":"meta"},"timestamp":"2026-03-02T10:07:00.000Z"}
{"type":"user","message":{"content":" Our reply \n"},"timestamp":"2026-03-02T10:08:00.000Z"}
not json)"_s;
    // Our own reply is recognised after trimming, so " Our reply \n" at 10:08 is left out and
    // "Second" at 10:02 is the latest typed message. Without a reply to leave out, the same record
    // counts and gives 10:08.
    EXPECT_EQ(ClaudeReplyCheck::latestHumanMessageAt(log, u"Our reply"_s), localChatAt(10, 2));
    EXPECT_EQ(ClaudeReplyCheck::latestHumanMessageAt(log, std::nullopt), localChatAt(10, 8));
    EXPECT_FALSE(ClaudeReplyCheck::latestHumanMessageAt(QString(), std::nullopt));
}

} // namespace
} // namespace quorvel
