/*
 * Checks the exact command line, prompt and time limit that ClaudeRunPlan builds for each kind of
 * run, and the text checks in ClaudeRunPolicy. make, makeChat and makeDeep take the request with
 * its names, folder, branch and chat id, and return a plan whose argument order is part of the
 * contract. The mode picks the spending cap, time limit and tool lists, while ClaudeRunMail and
 * ClaudeChatWhere shift tools and prompt wording. Nothing is launched here: the tests compare
 * lists, often by position, so an added argument moves the indexes used further down.
 */
#include "claudecode/ClaudeRunPlan.h"
#include "google/GoogleMCP.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

// A config that names no servers. It is passed together with --strict-mcp-config, so servers
// configured elsewhere on the computer do not join the run.
const QString emptyServers = u"{\"mcpServers\":{}}"_s;
// The six arguments shared by plan and deep runs, which both have a cap of 3.00. Whatever follows
// them starts at index 6.
const QStringList runHead3{u"-p"_s, u"--output-format"_s, u"stream-json"_s, u"--verbose"_s, u"--max-budget-usd"_s, u"3.00"_s};

// Takes the list by value, so appending leaves the caller's list, such as the shared
// mailReadTools, unchanged.
QStringList operator+(QStringList a, const QString &b)
{
    a << b;
    return a;
}

TEST(ClaudeRunPlan, ListsAndLimitsAreExactlyTheFixedOnes)
{
    // These sizes come back as plain numbers in the position checks below (18, 50, 73, and 51 for
    // an option plus the blocked list), so a change to a list means changing those too.
    EXPECT_EQ(ClaudeRunPlan::readOnlyTools.size(), 18);
    EXPECT_EQ(ClaudeRunPlan::blockedTools.size(), 50);
    EXPECT_EQ(ClaudeRunPlan::askBlockedTools.size(), 9);
    EXPECT_EQ(ClaudeRunPlan::buildTools(u"b"_s).size(), 73);
    EXPECT_EQ(ClaudeRunPlan::blockedTools.first(), u"WebFetch"_s);
    EXPECT_EQ(ClaudeRunPlan::blockedTools.last(), u"Bash(defaults write:*)"_s);
    EXPECT_EQ(ClaudeRunPlan::buildTools(u"b"_s).last(), u"Bash(make test:*)"_s);
    // The first entry fixes the tuple type and the braced ones convert to it. Each mode must
    // survive the trip from word to value and back.
    for (const auto &[mode, word, cap, limit] :
         {std::tuple{ClaudeRunMode::plan, "plan", 3.0, 900.0}, {ClaudeRunMode::build, "build", 15.0, 2700.0},
          {ClaudeRunMode::ask, "ask", 1.0, 120.0}, {ClaudeRunMode::chat, "chat", 15.0, 2700.0},
          {ClaudeRunMode::deep, "deep", 3.0, 300.0}}) {
        EXPECT_EQ(parseClaudeRunMode(QString::fromUtf8(word)), mode);
        EXPECT_EQ(toString(mode), QString::fromUtf8(word));
        EXPECT_EQ(ClaudeRunPlan::spendingCap(mode), cap);
        EXPECT_EQ(ClaudeRunPlan::timeLimit(mode), limit);
    }
    // Mode words are matched with their case, so a capital letter gives no mode.
    EXPECT_FALSE(parseClaudeRunMode(u"Plan"_s));
}

TEST(ClaudeRunPlan, PlanWithoutMailIsTheWholeGoldenVector)
{
    // The five empty values are, in order, the folder, the branch, the chat to resume, the id for
    // a new chat and its name.
    const ClaudeRunPlan plan = ClaudeRunPlan::make(ClaudeRunMode::plan, u"Look at login"_s, u"Ana"_s, u"Web"_s, {}, {}, {}, {},
                                                   {}, ClaudeRunMail::none());
    QStringList expected = runHead3;
    // Streaming a list into a QStringList appends its items one by one, so every tool is a
    // separate argument. The expected value borrows the real lists and systemPrompt, so this
    // comparison proves order and completeness but not wording; the checks on the prompt text
    // below do that.
    expected << u"--strict-mcp-config"_s << u"--mcp-config"_s << emptyServers << u"--permission-mode"_s << u"dontAsk"_s
             << u"--allowedTools"_s << ClaudeRunPlan::readOnlyTools << u"--disallowedTools"_s << ClaudeRunPlan::blockedTools
             << u"Edit"_s << u"Write"_s << u"MultiEdit"_s << u"NotebookEdit"_s << u"--append-system-prompt"_s
             << ClaudeRunPlan::systemPrompt(ClaudeRunMode::plan, u"Ana"_s, u"Web"_s, {}, {});
    EXPECT_EQ(plan.arguments, expected);
    // Head 6, servers 3, permission mode with --allowedTools 3, read tools 18, --disallowedTools
    // 1, blocked tools 50, edit tools 4, prompt option and text 2: 87 in all.
    EXPECT_EQ(plan.arguments.size(), 6 + 3 + 3 + 18 + 1 + 50 + 4 + 2);
    EXPECT_EQ(plan.prompt, u"Look at login"_s);
    EXPECT_EQ(plan.timeout, 900);
    const QString system = plan.arguments.last();
    EXPECT_TRUE(system.startsWith(u"You are running unattended for Ana in Web, started from Tuvo"_s));
    // Without a folder or branch the prompt falls back to general words rather than leaving a gap
    // in the sentence.
    EXPECT_TRUE(system.contains(u"Work only in this folder: the current folder. Its branch is the current branch. Never"_s));
    EXPECT_TRUE(system.contains(u"\nThis is PLAN ONLY: "_s));
    EXPECT_TRUE(system.endsWith(u"\nNEEDS: <one question he must answer, or none>"_s));
}

TEST(ClaudeRunPlan, PlanWithMailAccessOrHistory)
{
    const ClaudeRunPlan access = ClaudeRunPlan::make(ClaudeRunMode::plan, u"Check my calendar"_s, u"Ana"_s, u"Web"_s,
                                                     u"/r/w"_s, u"tuvo/x-1234"_s, {}, u"s-new"_s, u"Check"_s,
                                                     ClaudeRunMail::access(u"http://127.0.0.1:9/mcp"_s, u"tok"_s));
    QStringList expected = runHead3;
    // Mail access swaps the empty config for the mail server, and the broad read list for
    // mailReadTools plus the Google tool names. The + binds tighter than <<, so prompt, line break
    // and note form one argument. The note is built from an empty address and token on purpose: it
    // has to match, which shows that neither value reaches the prompt.
    expected << u"--strict-mcp-config"_s << u"--mcp-config"_s
             << GoogleMCP::clientConfig(u"http://127.0.0.1:9/mcp"_s, u"tok"_s) << u"--session-id"_s << u"s-new"_s
             << u"--name"_s << u"Check"_s << u"--restricted"_s << u"--tools"_s << u"Read,Glob,Grep,TodoWrite"_s
             << u"--permission-mode"_s << u"dontAsk"_s << u"--allowedTools"_s << ClaudeRunPlan::mailReadTools
             << GoogleMCP::allowedToolNames() << u"--disallowedTools"_s << ClaudeRunPlan::blockedTools
             << ClaudeRunPlan::editTools << u"--append-system-prompt"_s
             << ClaudeRunPlan::systemPrompt(ClaudeRunMode::plan, u"Ana"_s, u"Web"_s, u"/r/w"_s, u"tuvo/x-1234"_s) + u'\n' +
                    ClaudeRunPlan::mailNote(ClaudeRunMail::access({}, {}));
    EXPECT_EQ(access.arguments, expected);
    EXPECT_TRUE(access.arguments.last().contains(u"\nYou can read his Gmail and Google Calendar with the tuvo_google tools"_s));

    // A chat that read mail before gets no server now, yet keeps the narrow tool list, since the
    // mail is still in its history.
    const ClaudeRunPlan history = ClaudeRunPlan::make(ClaudeRunMode::plan, u"t"_s, u"Ana"_s, u"Web"_s, {}, {}, u"chat-1"_s,
                                                      {}, {}, ClaudeRunMail::history());
    EXPECT_EQ(history.arguments.mid(6, 5),
              (QStringList{u"--strict-mcp-config"_s, u"--mcp-config"_s, emptyServers, u"--resume"_s, u"chat-1"_s}));
    const qsizetype allowed = history.arguments.indexOf(u"--allowedTools"_s);
    // Four read tools and then straight on to the next option: no Google tool and no shell command
    // is allowed.
    EXPECT_EQ(history.arguments.mid(allowed + 1, 5), ClaudeRunPlan::mailReadTools + u"--disallowedTools"_s);
    EXPECT_TRUE(history.arguments.last().endsWith(u"Nothing you write gets sent."_s));
    EXPECT_TRUE(history.arguments.last().contains(u"\nThis chat read his email earlier and can't read more in this turn. Email"_s));
}

TEST(ClaudeRunPlan, BuildAndAsk)
{
    // Passes a chat to resume, a new id and mail access all at once to see which of them a build
    // run uses.
    const ClaudeRunPlan unnamed = ClaudeRunPlan::make(ClaudeRunMode::build, u"t"_s, u"Ana"_s, u"Web"_s, {}, {}, u"r"_s,
                                                      u"n"_s, u"Name"_s, ClaudeRunMail::access(u"u"_s, u"b"_s));
    EXPECT_EQ(unnamed.arguments[5], u"15.00"_s);
    EXPECT_EQ(unnamed.arguments[8], emptyServers) << "only plan runs get the mail server";
    EXPECT_EQ(unnamed.arguments.mid(9, 4), (QStringList{u"--resume"_s, u"r"_s, u"--name"_s, u"Name"_s})) << "resume wins";
    // With no branch given, the push rule names tuvo/unknown, while the prompt shows the
    // placeholder <branch>.
    EXPECT_TRUE(unnamed.arguments.contains(u"Bash(git push -u origin tuvo/unknown:*)"_s));
    EXPECT_TRUE(unnamed.arguments.last().contains(u"`git push -u origin <branch>`"_s));
    const qsizetype allowed = unnamed.arguments.indexOf(u"--allowedTools"_s);
    EXPECT_EQ(unnamed.arguments.mid(allowed - 2, 2), (QStringList{u"--permission-mode"_s, u"acceptEdits"_s}));
    EXPECT_EQ(unnamed.arguments.mid(allowed + 1, 73), ClaudeRunPlan::buildTools(u"tuvo/unknown"_s));
    // The 73 build tools fill allowed + 1 to allowed + 73, so the blocked list starts at allowed +
    // 74 with its option, 1 + 50 items.
    EXPECT_EQ(unnamed.arguments.mid(allowed + 74, 51), QStringList{u"--disallowedTools"_s} + ClaudeRunPlan::blockedTools);
    EXPECT_EQ(unnamed.timeout, 2700);

    const ClaudeRunPlan named = ClaudeRunPlan::make(ClaudeRunMode::build, u"t"_s, u"Ana"_s, u"Web"_s, u"/w"_s,
                                                    u"tuvo/fix-1"_s, {}, {}, {}, ClaudeRunMail::none());
    // Rules match on how a command begins, so each spelling of the push needs its own entry, tied
    // to this one branch.
    for (const char *push : {"Bash(git push -u origin tuvo/fix-1:*)", "Bash(git push origin tuvo/fix-1:*)",
                             "Bash(git push --set-upstream origin tuvo/fix-1:*)"})
        EXPECT_TRUE(named.arguments.contains(QString::fromUtf8(push))) << push;

    const ClaudeRunPlan ask = ClaudeRunPlan::make(ClaudeRunMode::ask, u"digest"_s, u"Ana"_s, u"Web"_s, {}, {}, {}, {}, {},
                                                  ClaudeRunMail::none());
    // An ask run has no --allowedTools at all. It adds askBlockedTools to the blocked list, names
    // its model and saves no session.
    QStringList expected{u"-p"_s, u"--output-format"_s, u"stream-json"_s, u"--verbose"_s, u"--max-budget-usd"_s, u"1.00"_s,
                         u"--strict-mcp-config"_s, u"--mcp-config"_s, emptyServers, u"--model"_s, u"sonnet"_s,
                         u"--permission-mode"_s, u"dontAsk"_s, u"--no-session-persistence"_s, u"--disallowedTools"_s};
    expected << ClaudeRunPlan::blockedTools << ClaudeRunPlan::askBlockedTools << u"--append-system-prompt"_s
             << ClaudeRunPlan::systemPrompt(ClaudeRunMode::ask, u"Ana"_s, u"Web"_s, {}, {});
    EXPECT_EQ(ask.arguments, expected);
    EXPECT_EQ(ask.timeout, 120);
    EXPECT_TRUE(ask.arguments.last().startsWith(u"You answer one question from Ana about a Claude Code chat in Web"_s));
}

TEST(ClaudeRunPlan, ChatPermissionCases)
{
    // The current branch differs from the default one, so the chat stays where it is. The new
    // branch and worktree are filled in to show that they are then ignored for pushing.
    ClaudeChatWhere onBranch;
    onBranch.currentBranch = u"feature"_s;
    onBranch.defaultBranch = u"main"_s;
    onBranch.newBranch = u"tuvo/new-1"_s;
    onBranch.newWorktree = u"/r/.claude/worktrees/tuvo-new-1"_s;
    struct Case
    {
        std::optional<QString> mode;
        bool allowAuto;
        std::optional<QString> expected; // none: the build lists
    };
    // "default" is passed on as "manual", and "auto" counts only when allowed. An unlisted mode
    // such as bypassPermissions is not passed through: it gets acceptEdits and the build lists,
    // the same as no mode.
    for (const Case &c : {Case{u"default"_s, true, u"manual"_s}, Case{u"plan"_s, false, u"plan"_s},
                          Case{u"auto"_s, true, u"auto"_s}, Case{u"auto"_s, false, {}}, Case{u"bypassPermissions"_s, true, {}},
                          Case{{}, true, {}}}) {
        const ClaudeRunPlan plan = ClaudeRunPlan::makeChat(u"hi"_s, u"Ana"_s, u"Web"_s, u"chat-1"_s,
                                                           ClaudeChatSettings{u""_s, u"high"_s, c.mode}, onBranch, c.allowAuto);
        const QString label = c.mode.value_or(u"(none)"_s);
        // Unlike the other runs, a chat goes from the cap straight to --resume, with no server
        // options between them.
        EXPECT_EQ(plan.arguments.mid(0, 10),
                  (QStringList{u"-p"_s, u"--output-format"_s, u"stream-json"_s, u"--verbose"_s, u"--max-budget-usd"_s,
                               u"15.00"_s, u"--resume"_s, u"chat-1"_s, u"--effort"_s, u"high"_s}))
            << label.toStdString() << " (an empty model adds no --model)";
        const qsizetype at = plan.arguments.indexOf(u"--permission-mode"_s);
        if (c.expected) {
            EXPECT_EQ(plan.arguments[at + 1], *c.expected) << label.toStdString();
            EXPECT_FALSE(plan.arguments.contains(u"--allowedTools"_s)) << label.toStdString();
            // Only the mode, its value, the prompt option and the prompt remain: a passed-on mode
            // brings no tool lists.
            EXPECT_EQ(plan.arguments.size(), at + 4);
        } else {
            EXPECT_EQ(plan.arguments[at + 1], u"acceptEdits"_s) << label.toStdString();
            EXPECT_TRUE(plan.arguments.contains(u"Bash(git push origin feature:*)"_s)) << label.toStdString();
            // Mode, value and --allowedTools make 3, then 73 build tools, 51 for the blocked list
            // with its option, and 2 for the prompt.
            EXPECT_EQ(plan.arguments.size(), at + 3 + 73 + 51 + 2);
        }
        EXPECT_EQ(plan.timeout, 2700);
        EXPECT_TRUE(plan.arguments.last().contains(u"\nThis chat is on branch feature. Keep working on it, in this folder.\n"_s));
    }
}

TEST(ClaudeRunPlan, ChatPlaces)
{
    // Current and default branch are the same here, so code changes must move to a new worktree
    // first.
    ClaudeChatWhere shared;
    shared.currentBranch = u"main"_s;
    shared.defaultBranch = u"main"_s;
    shared.newBranch = u"tuvo/n-1"_s;
    shared.newWorktree = u"/r/w"_s;
    const ClaudeRunPlan plan = ClaudeRunPlan::makeChat(u"m"_s, u"Ana"_s, u"Web"_s, u"c"_s, {}, shared, true);
    const qsizetype disallowed = plan.arguments.indexOf(u"--disallowedTools"_s);
    // The worktree command is appended as the last allowed tool, with the exact branch and folder
    // that the prompt tells the run to use.
    EXPECT_EQ(plan.arguments[disallowed - 1], u"Bash(git worktree add -b tuvo/n-1 /r/w:*)"_s);
    EXPECT_TRUE(plan.arguments.contains(u"Bash(git push origin tuvo/n-1:*)"_s));
    EXPECT_TRUE(plan.arguments.last().contains(u"Before any code change run: git worktree add -b tuvo/n-1 /r/w HEAD, and"_s));
    EXPECT_TRUE(plan.arguments.last().endsWith(u"\nWORKTREE: <the folder your code work is in, or none if no code changed>"_s));

    // Recorded work outranks the branch comparison: current and default still match in this copy,
    // but the chat goes on in its old folder and pushes tuvo/old-2.
    ClaudeChatWhere work = shared;
    work.workBranch = u"tuvo/old-2"_s;
    work.workFolder = u"/r/old"_s;
    EXPECT_FALSE(work.onSharedDefault());
    EXPECT_EQ(work.pushBranch(), u"tuvo/old-2"_s);
    const ClaudeRunPlan worked = ClaudeRunPlan::makeChat(u"m"_s, u"Ana"_s, u"Web"_s, u"c"_s, {}, work, true);
    EXPECT_TRUE(worked.arguments.last().contains(
        u"Your code work for this chat is on branch tuvo/old-2 in folder /r/old. Keep using them."_s));
    EXPECT_TRUE(worked.arguments.contains(u"Bash(git push origin tuvo/old-2:*)"_s));
    // filter() matches substrings, so this covers the allowed tools and the prompt together.
    EXPECT_FALSE(worked.arguments.filter(u"git worktree add"_s).size() > 0);

    // With both branch names missing the place counts as shared. When only the default is missing,
    // the current branch is used as it is.
    ClaudeChatWhere unknown;
    unknown.newBranch = u"nb"_s;
    EXPECT_TRUE(unknown.onSharedDefault());
    ClaudeChatWhere noDefault;
    noDefault.currentBranch = u"main"_s;
    EXPECT_FALSE(noDefault.onSharedDefault());
    EXPECT_EQ(noDefault.pushBranch(), u"main"_s);
}

TEST(ClaudeRunPlan, DeepRunsReadAForkAndRestrictedOnesHaveNoShell)
{
    // The run resumes chat c-1 for its context, but --fork-session gives it an id of its own and
    // --no-session-persistence keeps it from being saved, so the real chat does not grow.
    const ClaudeRunPlan open = ClaudeRunPlan::makeDeep(u"why?"_s, u"Ana"_s, u"Web"_s, u"c-1"_s, false);
    QStringList expected = runHead3;
    expected << u"--strict-mcp-config"_s << u"--mcp-config"_s << emptyServers << u"--resume"_s << u"c-1"_s
             << u"--fork-session"_s << u"--no-session-persistence"_s << u"--permission-mode"_s << u"dontAsk"_s
             << u"--allowedTools"_s << ClaudeRunPlan::readOnlyTools << u"--disallowedTools"_s << ClaudeRunPlan::blockedTools
             << ClaudeRunPlan::editTools << u"--append-system-prompt"_s
             << ClaudeRunPlan::systemPrompt(ClaudeRunMode::deep, u"Ana"_s, u"Web"_s, {}, {});
    EXPECT_EQ(open.arguments, expected);
    EXPECT_EQ(open.timeout, 300);
    EXPECT_EQ(open.prompt, u"why?"_s);

    const ClaudeRunPlan restricted = ClaudeRunPlan::makeDeep(u"why?"_s, u"Ana"_s, u"Web"_s, u"c-1"_s, true);
    const qsizetype at = restricted.arguments.indexOf(u"--restricted"_s);
    EXPECT_EQ(restricted.arguments.mid(at, 8),
              (QStringList{u"--restricted"_s, u"--tools"_s, u"Read,Glob,Grep,TodoWrite"_s, u"--permission-mode"_s,
                           u"dontAsk"_s, u"--allowedTools"_s, u"Read"_s, u"Glob"_s}));
    EXPECT_EQ(restricted.arguments.mid(at + 8, 3), (QStringList{u"Grep"_s, u"TodoWrite"_s, u"--disallowedTools"_s}));
}

TEST(ClaudeRunPlan, BranchSlug)
{
    // The suffix is the first four digits of the id in lower case, so 3F2A becomes 3f2a.
    const QUuid id(u"3F2A0000-0000-4000-8000-000000000001"_s);
    // Filler words (please, the, on) drop out. Below, a title with nothing usable left becomes
    // "task". For the length limit, "refactor-authentication" has 23 characters: "middleware"
    // would make it 34 and is passed over, while "now" makes 27 and fits.
    EXPECT_EQ(ClaudeRunPlan::branchSlug(u"Please fix the login bug on the iOS app"_s, id), u"tuvo/fix-login-bug-ios-app-3f2a"_s);
    EXPECT_EQ(ClaudeRunPlan::branchSlug(u"?!… --"_s, id), u"tuvo/task-3f2a"_s);
    EXPECT_EQ(ClaudeRunPlan::branchSlug(u"the a to of please"_s, id), u"tuvo/task-3f2a"_s);
    // A word that no longer fits is skipped, a later short one still taken; a 32-letter word never.
    EXPECT_EQ(ClaudeRunPlan::branchSlug(u"refactor authentication middleware now"_s, id),
              u"tuvo/refactor-authentication-now-3f2a"_s);
    EXPECT_EQ(ClaudeRunPlan::branchSlug(QString(32, u'x') + u" ok"_s, id), u"tuvo/ok-3f2a"_s);
    EXPECT_EQ(ClaudeRunPlan::branchSlug(u"Über Größe café"_s, id), u"tuvo/über-größe-café-3f2a"_s);
}

TEST(ClaudeRunPolicy, MailWordsStandAloneAndToolCallsAreSeen)
{
    // A plural, a hyphen or closing punctuation still counts as a mention, but a letter or digit
    // joined to the word does not.
    for (const char *yes : {"Check my Gmail", "read the E-Mails", "inbox zero", "my calendar.", "gcal?", "email"})
        EXPECT_TRUE(ClaudeRunPolicy::mentionsMail(QString::fromUtf8(yes))) << yes;
    for (const char *no : {"emailing", "gmailer", "mycalendar", "calendar2", "fix login"})
        EXPECT_FALSE(ClaudeRunPolicy::mentionsMail(QString::fromUtf8(no))) << no;
    // Looks for the mail tool's name in the raw line, so merely talking about Gmail does not mark
    // a chat as having used it.
    EXPECT_TRUE(ClaudeRunPolicy::usedMail(uR"({"type":"tool_use","name":"mcp__tuvo_google__gmail_search"})"));
    EXPECT_FALSE(ClaudeRunPolicy::usedMail(uR"({"text":"check my gmail"})"));
}

TEST(ClaudeRunPolicy, BranchesAndChatIdsFromTheServerAreChecked)
{
    // A branch name is pasted into tool rules such as Bash(git push origin <branch>:*) and into
    // git commands. A space, bracket, star or colon would change what the rule covers, and a
    // leading dash would read as an option. Names like "a..b", "x.lock" and "@" are ones git
    // itself refuses.
    for (const char *good : {"main", "release/2.0", "tuvo/fix-login-3f2a", "über"})
        EXPECT_TRUE(ClaudeRunPolicy::branchAllowed(QString::fromUtf8(good))) << good;
    for (const char *bad : {"x *", "a)", "(a", "-b", "--upload-pack=touch /tmp/x", "a:b", "a\u00a0b", "a\tb", "", "a..b",
                            "x.lock", "@", "a@{1}"})
        EXPECT_FALSE(ClaudeRunPolicy::branchAllowed(QString::fromUtf8(bad))) << bad;
    // The id follows --resume on the command line, so only the plain dashed UUID form passes.
    // QUuid can also read the form in braces, so parsing alone would not be a strict enough test.
    EXPECT_TRUE(ClaudeRunPolicy::chatIdAllowed(u"0f1e2d3c-4b5a-4968-8776-655443322110"_s));
    for (const char *bad : {"../../etc/passwd", "{0f1e2d3c-4b5a-4968-8776-655443322110}", "--help", ""})
        EXPECT_FALSE(ClaudeRunPolicy::chatIdAllowed(QString::fromUtf8(bad))) << bad;
}

} // namespace
} // namespace quorvel
