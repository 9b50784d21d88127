// The feedback form: its send rule and status line by user-perceived characters, the cut to the limits,
// and the submission's states over a scripted feedback client.
#include "EventWait.h"
#include "Gate.h"
#include "gateway/SignedInGatewayFixture.h"

#include "backend/BackendError.h"
#include "feedback/FeedbackService.h"
#include "settings/help/FeedbackFormRules.h"
#include "settings/help/FeedbackFormState.h"
#include "support/TextRules.h"

#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using State = FeedbackSubmitState;

// "e" with a combining acute: two code units, one character.
const QString combined = u"e\u0301"_s;
// A family emoji: four people joined by zero-width joiners, eleven code units, one character.
const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s;

// `times` counts units, not code units: repeated(family, 121) is 121 characters but 1,331 code
// units, which sets the two ways of counting apart in the tests below.
QString repeated(const QString &unit, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

// Folds a status into one string so that a table cell checks kind, text, symbol and tone together:
// a label becomes "text | symbol", with " | warning" added for the warning tone.
QString statusLine(const FeedbackStatus &status)
{
    switch (status.kind) {
    case FeedbackStatus::Kind::none: return u"-"_s;
    case FeedbackStatus::Kind::progress: return u"progress"_s;
    case FeedbackStatus::Kind::label:
        return status.text + u" | "_s + status.symbol
               + (status.tone == FeedbackStatus::Tone::warning ? u" | warning"_s : u""_s);
    }
    return {};
}

// The rules take sign-in, headline, details and state as arguments, so they are checked without a
// form or a client. Some rows meet several conditions and so pin which message wins: a failure
// beats the sign-in hint, and that beats the headline hint.
TEST(FeedbackFormRulesTest, SendRuleAndStatusByCharactersInTableOrder)
{
    struct Case
    {
        const char *name;
        bool signedIn;
        QString title;
        QString details;
        State state;
        bool canSend;
        QString status;
    };
    const QString info = u" | info.circle"_s;
    // The headline is trimmed before it is counted: "ab   " is two characters and too short, while
    // 120 letters with blanks around them still fit. Details are counted as typed: 3,999 spaces
    // and one combined letter make 4,000 and pass, one more space makes 4,001 and is refused. A
    // blank headline without details counts as nothing typed, but a single space of details brings
    // up the headline hint.
    const QList<Case> cases{
        {"nothing typed", true, {}, {}, State::idle(), false, u"-"_s},
        {"blank headline, no details", true, u"  \n\t "_s, {}, State::idle(), false, u"-"_s},
        {"details without headline", true, {}, u"it crashed"_s, State::idle(), false, u"Add a short headline to send"_s + info},
        {"details without headline, signed out", false, {}, u"x"_s, State::idle(), false, u"Sign in to send feedback."_s + info},
        {"whitespace details count as typed", true, {}, u" "_s, State::idle(), false, u"Add a short headline to send"_s + info},
        {"two letters and spaces", true, u"ab   "_s, {}, State::idle(), false, u"Add a short headline to send"_s + info},
        {"three letters", true, u"abc"_s, {}, State::idle(), true, u"-"_s},
        {"two combined letters are two characters", true, combined + combined, {}, State::idle(), false,
         u"Add a short headline to send"_s + info},
        {"three emoji are three characters", true, repeated(family, 3), {}, State::idle(), true, u"-"_s},
        {"signed out with a good headline", false, u"Dark mode"_s, {}, State::idle(), false, u"Sign in to send feedback."_s + info},
        {"120 combined letters", true, repeated(combined, 120), {}, State::idle(), true, u"-"_s},
        {"121 combined letters", true, repeated(combined, 121), {}, State::idle(), false, u"That's a bit long to send"_s + info},
        {"120 emoji", true, repeated(family, 120), {}, State::idle(), true, u"-"_s},
        {"121 emoji", true, repeated(family, 121), {}, State::idle(), false, u"That's a bit long to send"_s + info},
        {"120 after trimming", true, u"  "_s + repeated(u"a"_s, 120) + u"\n"_s, {}, State::idle(), true, u"-"_s},
        {"4,000 emoji of details", true, u"Crash"_s, repeated(family, 4000), State::idle(), true, u"-"_s},
        {"4,001 emoji of details", true, u"Crash"_s, repeated(family, 4001), State::idle(), false,
         u"That's a bit long to send"_s + info},
        {"4,000 details counted untrimmed", true, u"Crash"_s, repeated(u" "_s, 3999) + combined, State::idle(), true, u"-"_s},
        {"4,001 details counted untrimmed", true, u"Crash"_s, repeated(u" "_s, 4000) + combined, State::idle(), false,
         u"That's a bit long to send"_s + info},
        {"sending", true, u"Crash"_s, {}, State::sending(), false, u"progress"_s},
        {"sent", true, {}, {}, State::sent(false), false, u"Sent — thank you | checkmark.circle.fill"_s},
        {"duplicate", true, {}, {}, State::sent(true), false, u"You already sent this one | checkmark.circle"_s},
        {"sent, ready for another", true, u"Another"_s, {}, State::sent(false), true, u"Sent — thank you | checkmark.circle.fill"_s},
        {"a failure shows before anything else", false, u"a"_s, {}, State::failed(u"Nope."_s), false,
         u"Nope. | exclamationmark.triangle | warning"_s},
        {"a failure can be sent again", true, u"Crash"_s, {}, State::failed(u"Nope."_s), true,
         u"Nope. | exclamationmark.triangle | warning"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FeedbackFormRules::canSend(c.signedIn, c.title, c.details, c.state), c.canSend) << c.name;
        EXPECT_EQ(statusLine(FeedbackFormRules::status(c.signedIn, c.title, c.details, c.state)), c.status) << c.name;
    }
}

TEST(FeedbackFormRulesTest, TheCutKeepsWholeCharacters)
{
    // 121 emoji are 1,331 code units. A cut after 120 code units would fall inside the eleventh
    // emoji, since ten take 110; the cut by characters keeps 120 whole ones, 1,320 code units.
    const QString emoji = repeated(family, 121);
    const QString cut = FeedbackFormRules::limited(emoji, 120);
    EXPECT_EQ(cut, repeated(family, 120));
    EXPECT_EQ(FeedbackFormRules::limited(repeated(combined, 130), 120), repeated(combined, 120));
    // Within the limit in characters though longer in code units: untouched.
    EXPECT_EQ(FeedbackFormRules::limited(repeated(family, 100), 120), repeated(family, 100));
    EXPECT_EQ(graphemeCount(FeedbackFormRules::limited(repeated(u"x"_s, 5000), 4000)), 4000);
}

// Drives a form over a scripted client: a test queues outcomes, submits, looks at the form while
// the submission waits at its gate, then releases the gate and reads the resulting state.
class FeedbackFormStateTest : public SignedInGatewayTest
{
protected:
    struct Submission
    {
        FeedbackService::Kind kind;
        QString title;
        QString body;
    };

    // Each submission waits at the gate, then answers with the next scripted outcome.
    QCoro::Task<bool> answer(FeedbackService::Kind kind, QString title, QString body)
    {
        submissions.append({kind, title, body});
        Gate gate;
        // The list gets a copy, yet releasing that copy resumes the coroutine waiting on the local
        // gate: copies share their state, and the tests depend on it.
        gates.append(gate);
        co_await gate;
        // Taken after the gate opens, so an emptied `outcomes` shows that the last submission got
        // past its gate. The list must hold an entry by then. An outcome that throws ends the task
        // with that exception, which reaches whoever awaits it.
        std::function<bool()> outcome = outcomes.takeFirst();
        co_return outcome();
    }

    // The callback captures the fixture, not the form, so a submission can finish after the form
    // is gone. answer() takes its arguments by value: its frame holds the kind and the texts and
    // reads nothing from the lambda.
    void makeForm()
    {
        form = std::make_unique<FeedbackFormState>(service, [this](FeedbackService::Kind kind, QString title, QString body) {
            return answer(kind, std::move(title), std::move(body));
        });
    }

    // Needs a form that can send and a queued outcome. The last gate belongs to the submission
    // just made. The ASSERTs leave this helper, not the calling test.
    void sendAndRelease()
    {
        form->submit();
        ASSERT_TRUE(form->isSending());
        gates.last().release();
        ASSERT_TRUE(waitUntil([&] { return !form->isSending(); }));
    }

    QList<Gate> gates;
    QList<std::function<bool()>> outcomes;
    QList<Submission> submissions;
    // A pointer so that a test can destroy the form in mid-send; declared last, it otherwise goes
    // before the lists.
    std::unique_ptr<FeedbackFormState> form;
};

TEST_F(FeedbackFormStateTest, SentDuplicateAndFailuresOverTheScriptedClient)
{
    signIn();
    makeForm();
    outcomes << [] { return true; } << [] { return false; }
             << []() -> bool { throw FeedbackError::notSignedIn(); }
             << []() -> bool { throw std::runtime_error("socket closed"); }
             << []() -> bool { throw BackendError(BackendErrorKind::http, u"The server answered 502."_s); };

    form->setKindName(u"issue"_s);
    form->editTitle(u"  Export hangs \n"_s);
    form->editDetails(u"  at 90 %  "_s);
    ASSERT_TRUE(form->canSend());
    form->submit();
    // Read without waiting: submit() runs as far as the gate before it returns.
    EXPECT_EQ(form->sendTitle(), u"Sending…"_s);
    EXPECT_EQ(form->statusKind(), u"progress"_s);
    EXPECT_FALSE(form->canSend());
    // A second press while one is on its way sends nothing.
    form->submit();
    // Checked before the release, when a second submission would have added a gate of its own.
    ASSERT_EQ(gates.size(), 1);
    gates.last().release();
    ASSERT_TRUE(waitUntil([&] { return !form->isSending(); }));
    ASSERT_EQ(submissions.size(), 1);
    EXPECT_EQ(submissions[0].kind, FeedbackService::Kind::issue);
    EXPECT_EQ(submissions[0].title, u"Export hangs"_s);
    EXPECT_EQ(submissions[0].body, u"at 90 %"_s);
    EXPECT_EQ(form->state(), State::sent(false));
    EXPECT_EQ(form->statusText(), u"Sent — thank you"_s);
    EXPECT_EQ(form->title(), QString());
    EXPECT_EQ(form->details(), QString());
    EXPECT_FALSE(form->canSend());

    form->editTitle(u"Export hangs"_s);
    EXPECT_EQ(form->state(), State::idle());
    sendAndRelease();
    EXPECT_EQ(submissions[1].body, QString());
    EXPECT_EQ(form->statusText(), u"You already sent this one"_s);
    EXPECT_EQ(form->statusSymbol(), u"checkmark.circle"_s);

    form->editTitle(u"Export hangs"_s);
    sendAndRelease();
    // The user is signed in here: the refusal comes from the client, and it reads the same as the
    // form's own hint.
    EXPECT_EQ(form->state(), State::failed(u"Sign in to send feedback."_s));
    EXPECT_TRUE(form->statusIsWarning());
    // The text stays for another try; details and kind leave the error alone, the headline clears it.
    EXPECT_EQ(form->title(), u"Export hangs"_s);
    form->editDetails(u"more"_s);
    form->setKindName(u"idea"_s);
    EXPECT_EQ(form->statusText(), u"Sign in to send feedback."_s);

    sendAndRelease();
    // The exception's own text, "socket closed", is not shown: it gets the general sentence,
    // whereas the BackendError that follows has its message shown as it is.
    EXPECT_EQ(form->statusText(), u"That didn't go through. Please try again."_s);
    sendAndRelease();
    EXPECT_EQ(form->statusText(), u"The server answered 502."_s);
    EXPECT_EQ(form->details(), u"more"_s);
    form->editTitle(u"Export hangs!"_s);
    EXPECT_EQ(form->statusKind(), u"none"_s);
    EXPECT_EQ(submissions.size(), 5);
}

TEST_F(FeedbackFormStateTest, AServerFunctionsErrorStatusReadsAsASentenceOverTheRealClient)
{
    signIn();
    FeedbackService feedback(service);
    form = std::make_unique<FeedbackFormState>(service, [&feedback](FeedbackService::Kind kind, QString title, QString body) {
        return feedback.submit(kind, std::move(title), std::move(body));
    });
    // The token request succeeds, so the failure comes from the feedback-submit reply.
    backend.on("POST", "/functions/v1/feedback-auth", ScriptedReply::json(200, {{"token", "portal-1"}}));
    const struct
    {
        const char *name;
        ScriptedReply reply;
    } cases[] = {
        {"not deployed", ScriptedReply::json(404, {{"error", "Requested function was not found"}})},
        {"server fault", ScriptedReply::json(500, {{"message", "boom"}})},
    };
    // A missing function and a server fault end in the same sentence, and neither reply's own text
    // reaches the user. The second round starts from the failed state the first one left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("POST", "/functions/v1/feedback-submit", c.reply);
        form->editTitle(u"Export hangs"_s);
        form->submit();
        ASSERT_TRUE(waitUntil([&] { return !form->isSending(); }));
        EXPECT_EQ(form->statusText(), u"The server couldn't complete the request."_s);
        EXPECT_FALSE(form->statusText().contains(u"Error"_s));
        EXPECT_FALSE(form->statusText().contains(u"status"_s));
        EXPECT_EQ(form->title(), u"Export hangs"_s) << "kept for another try";
    }
}

TEST_F(FeedbackFormStateTest, TypingCutsToTheLimitsAndTheKindSwapsThePrompts)
{
    makeForm();
    EXPECT_EQ(form->titlePrompt(), u"What should Tuvo do?"_s);
    EXPECT_EQ(form->detailsPlaceholder(), u"Anything that helps us picture it (optional)"_s);
    form->setKindName(u"issue"_s);
    EXPECT_EQ(form->titlePrompt(), u"What went wrong?"_s);
    EXPECT_EQ(form->detailsPlaceholder(), u"What you did, what you expected, what happened (optional)"_s);

    // Attached before the first edit, so both signals are counted: one for 130 characters cut to
    // 120, one for the edit that leaves the same 120.
    QSignalSpy titles(form.get(), &FeedbackFormState::titleChanged);
    form->editTitle(repeated(family, 130));
    EXPECT_EQ(form->title(), repeated(family, 120));
    // The field showing 121 characters is told again even though the kept text did not change.
    form->editTitle(repeated(family, 121));
    EXPECT_EQ(titles.size(), 2);
    form->editDetails(repeated(u"y"_s, 5000));
    // size() counts code units, which equals characters here because the letter takes one.
    EXPECT_EQ(form->details().size(), 4000);

    // Signed out: nothing is sent and the status says why.
    EXPECT_FALSE(form->canSend());
    EXPECT_EQ(form->statusText(), u"Sign in to send feedback."_s);
    // submit() checks the rule itself, so a call that does not come through the button sends
    // nothing either.
    form->submit();
    EXPECT_TRUE(submissions.isEmpty());
    signIn();
    // No edit in between: signing in is enough to make the same text sendable.
    EXPECT_TRUE(form->canSend());
}

TEST_F(FeedbackFormStateTest, ASubmissionOutlivesTheForm)
{
    signIn();
    makeForm();
    outcomes << [] { return true; };
    form->editTitle(u"Keep going"_s);
    form->submit();
    form.reset();
    ASSERT_EQ(gates.size(), 1);
    gates.last().release();
    // With the form gone there is no state to ask, so the used-up outcome is the sign that the
    // coroutine ran on after the release.
    ASSERT_TRUE(waitUntil([&] { return outcomes.isEmpty(); }));
    EXPECT_EQ(submissions.size(), 1);
}

} // namespace
} // namespace quorvel::test
