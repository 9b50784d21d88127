/*
 * Pins down how the text printed by a Claude Code run becomes typed values. One JSON line goes
 * through ClaudeStreamEvent::parse and comes out as a start, a progress label, a finished
 * ClaudeRunResult or other(); that result then words its own failure. ClaudeRunReport::parse
 * splits plain text into a body and report fields, while clipPlan and planText fit a plan to a
 * length. The tests share no state, and malformed input has to yield a default or missing value.
 */
#include "claudecode/ClaudeRunReport.h"
#include "claudecode/ClaudeStreamEvent.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

TEST(ClaudeStreamEvent, LinesBecomeStartsLabelsResultsOrNothing)
{
    using E = ClaudeStreamEvent;
    // A start needs both the init subtype and a session id. A tool call outranks text before it
    // and blank text after it. Paths shrink to the file name, and commands to three words with
    // single spaces, so "npm   test --watch=false extra" loses "extra". A tool without usable
    // input gets a general label.
    const struct
    {
        const char *line;
        E expected;
    } cases[] = {
        {R"({"type":"system","subtype":"init","session_id":"abc"})", E::started(u"abc"_s)},
        {R"({"type":"system","subtype":"init"})", E::other()},
        {R"({"type":"system","subtype":"hook","session_id":"abc"})", E::other()},
        {R"({"type":"assistant","message":{"content":[{"type":"text","text":"Looking"},{"type":"tool_use","name":"Read","input":{"file_path":"/a/b/main.c"}}]}})",
         E::progress(u"Reading main.c"_s)},
        {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Bash","input":{"command":"npm   test --watch=false extra"}}]}})",
         E::progress(u"Running npm test --watch=false"_s)},
        {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Bash"}]}})", E::progress(u"Running a command"_s)},
        {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Edit","input":{}}]}})", E::progress(u"Editing a file"_s)},
        {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"NotebookEdit"}]}})", E::progress(u"Using NotebookEdit"_s)},
        {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"mcp__tuvo_google__gmail_search"}]}})",
         E::progress(u"Using mcp__tuvo_google__gmail_search"_s)},
        {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Grep"}]}})", E::progress(u"Searching the code"_s)},
        {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"TodoWrite"}]}})", E::progress(u"Planning the steps"_s)},
        {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Glob"},{"type":"text","text":" \n "}]}})",
         E::progress(u"Searching the code"_s)},
        {R"({"type":"assistant","message":{"content":"plain"}})", E::other()},
        {R"({"type":"assistant","message":{"content":[]}})", E::other()},
        {"", E::other()},
        {"not json", E::other()},
        {"[1,2]", E::other()},
        {R"({"type":"user"})", E::other()},
        {R"({"type":7})", E::other()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(E::parse(QString::fromUtf8(c.line)), c.expected) << c.line;

    // Labels stop at 200 characters: the 250 letters here lose their last 50.
    const QString long250(250, u'a');
    const E label = E::parse(uR"({"type":"assistant","message":{"content":[{"type":"text","text":")"_s + long250 + u"\"}]}}"_s);
    EXPECT_EQ(label.text, QString(200, u'a'));
}

TEST(ClaudeStreamEvent, ResultLinesKeepWhatTheyCarry)
{
    // The raw string spans two lines, so simplified() folds the break and indentation into one
    // space. No value inside holds a double space, so the data is unchanged. The denial without a
    // tool_name is skipped, leaving two names.
    const ClaudeStreamEvent done = ClaudeStreamEvent::parse(
        uR"({"type":"result","subtype":"success","is_error":false,"result":"Done","session_id":"s","total_cost_usd":0.42,
             "permission_denials":[{"tool_name":"Bash"},{"x":1},{"tool_name":"WebFetch"}]})"_s.simplified());
    ClaudeRunResult expected{u"Done"_s, false, u"success"_s, u"s"_s, 0.42, {u"Bash"_s, u"WebFetch"_s}};
    EXPECT_EQ(done, ClaudeStreamEvent::finished(expected));

    // Wrong types and gaps fall back to defaults: the string "yes" does not count as true, and the
    // integer 1 is read as a cost of 1.0.
    const ClaudeStreamEvent bare = ClaudeStreamEvent::parse(uR"({"type":"result","total_cost_usd":1,"is_error":"yes"})"_s);
    EXPECT_EQ(bare, ClaudeStreamEvent::finished(ClaudeRunResult{{}, false, {}, {}, 1.0, {}}));
}

TEST(ClaudeRunResult, FailureSentences)
{
    const auto result = [](bool isError, const char *subtype, const char *text) {
        return ClaudeRunResult{QString::fromUtf8(text), isError, QString::fromUtf8(subtype), {}, {}, {}};
    };
    const QString signIn = u"Claude Code on this computer isn't signed in. Run claude setup-token on this computer."_s;
    // The subtype alone is enough here, even with the error flag off.
    EXPECT_EQ(result(false, "error_max_turns", "").failureText(), u"It ran out of turns before finishing."_s);
    // A known subtype also wins over the text, so "x" is not shown.
    EXPECT_EQ(result(true, "error_max_budget_usd", "x").failureNote(), u"It hit its spending cap before finishing."_s);
    EXPECT_EQ(result(true, "", "Please run /login").failureText(), signIn);
    EXPECT_EQ(result(true, "", "OAuth token expired").failureNote(), signIn);
    EXPECT_EQ(result(true, "", " \n").failureText(), u"Claude Code stopped with an error."_s);
    EXPECT_EQ(result(false, "success", "Done").failureText(), std::nullopt);
    EXPECT_EQ(result(true, "", "Build failed: missing module").failureText(), u"Build failed: missing module"_s);
    // failureNote covers recognised causes only. For other errors it stays empty, while
    // failureText returns the run's own message, cut to 300 characters.
    EXPECT_EQ(result(true, "", "Build failed: missing module").failureNote(), std::nullopt);
    EXPECT_EQ(result(true, "", QString(400, u'e').toUtf8().constData()).failureText(), QString(300, u'e'));
}

TEST(ClaudeRunReport, ReadsTheBlockLeniently)
{
    // Keys may be bold or lower case. "PR: none" falls back to the pull request link in the body,
    // and NEXT gathers the following lines without blanks or fences. A branch with words after it
    // is dropped, but a worktree keeps its first line.
    const ClaudeRunReport report = ClaudeRunReport::parse(
        u"I looked around.\nSee https://github.com/acme/web.app/pull/42 for it.\n\nTUVO-REPORT\n**SUMMARY:** Fixed it.\n"
        "spoken: I fixed it.\nTESTS: passed - 12 tests\nPR: none\nNEXT:\n  one\n\n```\ntwo\nthree\nNEEDS: none\n"
        "BRANCH: tuvo/fix-1 (and more)\nWORKTREE: /home/me/w\n/second/line\nUNKNOWN: x"_s);
    EXPECT_EQ(report.summary, u"Fixed it."_s);
    EXPECT_EQ(report.spoken, u"I fixed it."_s);
    EXPECT_EQ(report.tests, u"passed"_s);
    EXPECT_EQ(report.testsDetail, u"12 tests"_s);
    EXPECT_EQ(report.prUrl, u"https://github.com/acme/web.app/pull/42"_s);
    EXPECT_EQ(report.next, u"one\ntwo\nthree"_s);
    EXPECT_EQ(report.needs, std::nullopt);
    EXPECT_EQ(report.branch, std::nullopt);
    EXPECT_EQ(report.worktree, u"/home/me/w"_s);
    EXPECT_EQ(report.body, u"I looked around.\nSee https://github.com/acme/web.app/pull/42 for it."_s);

    // The first marker sits inside a sentence, so it and the quoted SUMMARY stay in the body; the
    // block starts at the marker standing alone. TESTS splits at the first dash only, which leaves
    // "2 of 10 - flaky" whole.
    const ClaudeRunReport twice =
        ClaudeRunReport::parse(u"Asked: end with TUVO-REPORT\nSUMMARY: quoted\n\nPlan text\nTUVO-REPORT\nTESTS: Failed - 2 of 10 - flaky\nBRANCH: None."_s);
    EXPECT_EQ(twice.body, u"Asked: end with TUVO-REPORT\nSUMMARY: quoted\n\nPlan text"_s);
    EXPECT_EQ(twice.summary, twice.body) << "no SUMMARY: the body's tail";
    EXPECT_EQ(twice.tests, u"failed"_s);
    EXPECT_EQ(twice.testsDetail, u"2 of 10 - flaky"_s);
    EXPECT_EQ(twice.branch, std::nullopt);

    for (const auto &[line, tests] : {std::pair{"TESTS: skipped", std::optional<QString>(u"not_run"_s)},
                                      std::pair{"TESTS: N/A", std::optional<QString>()}}) {
        const ClaudeRunReport r = ClaudeRunReport::parse(u"TUVO-REPORT\n"_s + QString::fromUtf8(line));
        EXPECT_EQ(r.tests, tests) << line;
        EXPECT_EQ(r.testsDetail, std::nullopt) << line;
    }
}

TEST(ClaudeRunReport, WithoutABlock)
{
    // The two letters show which end survives: a 2000-character text keeps its last 1500, all b,
    // as the summary, and the body holds everything.
    const QString longText = QString(500, u'a') + QString(1500, u'b');
    const ClaudeRunReport longer = ClaudeRunReport::parse(longText);
    EXPECT_EQ(longer.summary, QString(1500, u'b'));
    EXPECT_EQ(longer.body, longText);
    // A text that fits is trimmed and becomes the summary, so no body repeats it.
    const ClaudeRunReport shorter = ClaudeRunReport::parse(u"  "_s + QString(1000, u'c') + u"\n"_s);
    EXPECT_EQ(shorter.summary, QString(1000, u'c'));
    EXPECT_EQ(shorter.body, std::nullopt);
    EXPECT_EQ(ClaudeRunReport::parse(u" \n "_s).summary, u"The chat finished without a report."_s);
}

TEST(ClaudeRunReport, PlansFitTheirRoom)
{
    const QString note = u"\n\n(The rest of the plan is in the chat.)"_s;
    // The opening fence brings the text to 29008 characters, and 10992 more make 40000. A cut at
    // 30000 therefore lands inside the code block, where one unmatched fence must be closed before
    // the note, or the note would show as code.
    QString plan = QString(29000, u'p') + u"\n```cpp\n"_s;
    plan += QString(40000 - plan.size(), u'q');
    EXPECT_EQ(ClaudeRunReport::clipPlan(plan, 30000), plan.left(30000) + u"\n```"_s + note);
    const QString closed = QString(100, u'x') + u"\n```\ncode\n```\n"_s + QString(40000, u'y');
    EXPECT_EQ(ClaudeRunReport::clipPlan(closed, 30000), closed.left(30000) + note) << "an even count adds no fence";
    const QString exact(30000, u'e');
    EXPECT_EQ(ClaudeRunReport::clipPlan(exact, 30000), exact);
    // With no room at all the note still appears, because it is not counted against the limit.
    EXPECT_EQ(ClaudeRunReport::clipPlan(u"abc"_s, 0), note);

    const QString appendix(100, u'A');
    const QString big(40000, u'B');
    // The trimmed appendix is kept whole and the plan gives way: 30000 - 100 - 2 for the blank
    // line leaves 29898. The note comes on top of that.
    EXPECT_EQ(ClaudeRunReport::planText(big, u"  "_s + appendix + u"\n"_s), QString(29898, u'B') + note + u"\n\n"_s + appendix);
    EXPECT_EQ(ClaudeRunReport::planText(big, std::nullopt), QString(30000, u'B') + note);
    // A blank plan counts as missing, so no separator precedes the appendix.
    EXPECT_EQ(ClaudeRunReport::planText(u" \n"_s, appendix), appendix);
    EXPECT_EQ(ClaudeRunReport::planText(std::nullopt, appendix), appendix);
    EXPECT_EQ(ClaudeRunReport::planText(std::nullopt, u" "_s), std::nullopt);
    EXPECT_EQ(ClaudeRunReport::planText(u"short"_s, appendix), u"short\n\n"_s + appendix);
}

} // namespace
} // namespace quorvel
