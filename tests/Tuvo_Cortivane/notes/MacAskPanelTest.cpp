// The Ask panel of a note over a scripted page model: its texts by kind of note, the send that clears
// the field only when it still holds the question, a failure, and links in answers that reach only the
// safe-link helper (offscreen renders under test-output/).
#include "MacAskPanelState.h"
#include "NoteTabsFixture.h"
#include "ColumnWalkExpect.h"

#include "SafeLinkOpener.h"
#include "SummaryMarkdownState.h"

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Checks the Ask panel at two levels: a state object driven directly for texts and sending, and
// the QML panel shown in a window for what is visible. Sending is tested against a scripted chat
// call that can be held at a gate and made to fail, which leaves time to change the field while
// the question is on its way. The link test replaces the launcher with a recording function, so no
// browser is started. Notes, pages and the script come from the shared fixture.
ChatMessage chatLine(QString role, QString content)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = std::move(role);
    message.content = std::move(content);
    message.timestamp = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    return message;
}

using MacAskPanel = NoteTabsTest;

TEST_F(MacAskPanel, textsFollowTheKindOfNote)
{
    auto meetingPage = open(fixtureNote(EntrySourceType::meeting));
    MacAskPanelState ask;
    ask.setPageObject(meetingPage.get());
    EXPECT_EQ(ask.intro(), u"Ask anything about this meeting. Answers come only from it."_s);
    EXPECT_EQ(ask.placeholder(), u"Ask about this meeting…"_s);
    EXPECT_EQ(ask.suggestions().first(), u"What did we decide?"_s);
    ASSERT_NE(show(meetingPage, "MacAskPanel { objectName: \"askPanel\"; height: 480; page: notePage }", 340, 480), nullptr);
    EXPECT_TRUE(shown(u"askIntro"_s));
    EXPECT_EQ(text(u"askSuggestion1"_s), u"What are my action items?"_s);
    render(u"ask-panel-meeting"_s);

    auto voicePage = open(fixtureNote(EntrySourceType::voice));
    // The same state object is pointed at a second page, so its texts have to follow the new note
    // and keep nothing from the meeting.
    ask.setPageObject(voicePage.get());
    EXPECT_EQ(ask.readingLine(), u"Reading the note…"_s);
    EXPECT_EQ(ask.suggestions(), (QStringList{u"What are the key points?"_s, u"Is there a deadline mentioned?"_s,
                                              u"Summarize this in one sentence"_s}));
}

TEST_F(MacAskPanel, theFieldIsClearedOnlyWhenItStillHoldsTheQuestion)
{
    auto page = open(fixtureNote());
    MacAskPanelState ask;
    ask.setPageObject(page.get());
    ask.setQuestion(u" \n "_s);
    EXPECT_FALSE(ask.canSend());
    // Sends without asking canSend first, so sendQuestion itself has to turn a blank question
    // away.
    runTask(ask.sendQuestion(ask.question()));
    EXPECT_TRUE(script->callsOf(u"chat"_s).isEmpty()) << "blank is never sent";

    // The field is compared with the question without surrounding white space. In the third row "
    // When is it due?\n" and " When is it due? " both come down to "When is it due?", so the field
    // is cleared; "And the budget?" differs and stays. After a failure the text is kept exactly,
    // spaces included.
    const struct
    {
        const char *name;
        QString typedMeanwhile; // empty: nothing typed
        bool fails;
        QString fieldAfter;
    } cases[] = {
        {"answered: cleared", {}, false, u""_s},
        {"typed meanwhile: kept", u"And the budget?"_s, false, u"And the budget?"_s},
        {"spaces added meanwhile still count as the question", u"  When is it due?\n"_s, false, u""_s},
        {"failed: kept", {}, true, u" When is it due? "_s},
    };
    for (const auto &c : cases) {
        chatAnswer = {chatLine(u"user"_s, u"When is it due?"_s), chatLine(u"assistant"_s, u"On **Friday**."_s)};
        // Puts a plain note back, so the conversation of the previous row does not carry over.
        page->setEntry(fixtureNote());
        ask.setQuestion(u" When is it due? "_s);
        // The hold has to be in place before the question is sent; it keeps the send open long
        // enough to check isAsking and to type into the field. In the failing row the same call
        // waits first and then fails.
        Gate held = script->hold(u"chat"_s);
        if (c.fails)
            script->fail(u"chat"_s);
        auto outcome = std::make_shared<TaskOutcome>();
        QCoro::Task<> sending = trackOutcome(ask.sendQuestion(ask.question()), outcome);
        EXPECT_TRUE(ask.isAsking()) << c.name;
        EXPECT_FALSE(ask.canSend()) << c.name;
        // The call goes out trimmed, although the field holds a space on both sides.
        EXPECT_EQ(script->calls.last(), u"chat When is it due?"_s) << c.name;
        if (!c.typedMeanwhile.isEmpty())
            ask.setQuestion(c.typedMeanwhile);
        held.release();
        // Checked directly after the release with no wait in between. It is an ASSERT because the
        // field's text means nothing while the send is still open.
        ASSERT_TRUE(outcome->done) << c.name;
        EXPECT_EQ(ask.question(), c.fieldAfter) << c.name;
    }
}

TEST_F(MacAskPanel, aFailureShowsItsTextAndTheIntroAgain)
{
    auto page = open(fixtureNote());
    MacAskPanelState ask;
    ask.setPageObject(page.get());
    ASSERT_NE(show(page, "MacAskPanel { objectName: \"askPanel\"; height: 480; page: notePage }", 340, 480), nullptr);
    EXPECT_EQ(text(u"askIntroText"_s), u"Ask anything about this note. Answers come only from it."_s);
    render(u"ask-panel-note"_s);

    script->fail(u"chat"_s);
    // The shown panel has a state object of its own, separate from `ask` above. The question must
    // go through that one for the window to change.
    auto *panel = qobject_cast<MacAskPanelState *>(stateOf(u"askPanel"_s, "panelState"));
    ASSERT_NE(panel, nullptr);
    panel->setQuestion(u"Is there a deadline?"_s);
    runTask(panel->sendQuestion(panel->question()));
    EXPECT_TRUE(shown(u"askIntro"_s)) << "the failed question is gone again";
    EXPECT_TRUE(shown(u"askError"_s));
    EXPECT_TRUE(text(u"askError"_s).startsWith(u"Couldn't send your question: "_s));
    EXPECT_EQ(panel->question(), u"Is there a deadline?"_s);
    render(u"ask-panel-failed"_s);
}

TEST_F(MacAskPanel, linksInAnAnswerReachOnlyTheSafeLinkHelper)
{
    JournalEntry note = fixtureNote();
    // One web address, one script address and one file address in a single answer, so the same
    // text covers both the accepted and the refused kinds.
    note.chatHistory = {chatLine(u"user"_s, u"Where is the plan?"_s),
                        chatLine(u"assistant"_s, u"See [the plan](https://example.com/plan), [this](javascript:alert(1)) "
                                                 u"and [that](file:///etc/passwd)."_s)};
    auto page = open(note);
    ASSERT_NE(show(page, "MacAskPanel { objectName: \"askPanel\"; height: 480; page: notePage }", 340, 480), nullptr);
    QQuickItem *answer = findVisualItem(window, u"askAnswer1"_s);
    ASSERT_NE(answer, nullptr);
    auto *markdown = answer->property("markdownState").value<SummaryMarkdownState *>();
    ASSERT_NE(markdown, nullptr);
    QList<QUrl> launched;
    // Records the address and reports success in place of launching it, so `launched` lists
    // exactly what got through.
    SafeLinkOpener opener([&launched](const QUrl &url) {
        launched.append(url);
        return true;
    }, [](const QString &) { return true; });
    markdown->setLinkOpener(&opener);

    // Joins the fallback text and the first block, so a link is found in either. With no blocks,
    // value(0) gives an empty variant and adds an empty string.
    const QString rendered = markdown->fallbackText() + markdown->blocks().value(0).toMap().value(u"text"_s).toString();
    // Also proves that something was rendered; an empty text would satisfy the check for file
    // links below.
    EXPECT_TRUE(rendered.contains(u"href=\"https://example.com/plan\""_s));
    EXPECT_FALSE(rendered.contains(u"javascript:"_s) && rendered.contains(u"href=\"javascript"_s));
    EXPECT_FALSE(rendered.contains(u"href=\"file:"_s));

    // Calls openLink with the raw addresses, so the refusal is tested even for one that the
    // rendered text does not offer as a link.
    EXPECT_TRUE(markdown->openLink(u"https://example.com/plan"_s));
    EXPECT_FALSE(markdown->openLink(u"javascript:alert(1)"_s));
    EXPECT_FALSE(markdown->openLink(u"file:///etc/passwd"_s));
    EXPECT_EQ(launched, QList<QUrl>{QUrl(u"https://example.com/plan"_s)}) << "only the web link, only through the helper";
}

// The suggested questions are a list the keys move through, the current one ringed; Return asks it.
TEST_F(MacAskPanel, theKeysMoveThroughTheSuggestedQuestions)
{
    auto page = open(fixtureNote(EntrySourceType::meeting));
    ASSERT_NE(show(page, "MacAskPanel { objectName: \"askPanel\"; height: 480; page: notePage }", 340, 480), nullptr);
    // The suggestions belong to the intro, so it has to be on screen before the keys can walk
    // through it.
    ASSERT_TRUE(shown(u"askIntro"_s));
    expectTheColumnWalks(harness, findVisualItem(harness.window(), u"askIntro"_s), u"ask-panel-suggestions-keys"_s);
}

} // namespace
} // namespace quorvel::test
