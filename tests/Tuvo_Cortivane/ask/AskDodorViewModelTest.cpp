/*
 * Drives the ask view model as a user would and plays the chat service by hand. A test sends a
 * question through ask(), gets the held call back, feeds it status and text, ends it, and then
 * checks the rows, errors, toasts and recorded side effects. Work started by the view model may
 * need processEvents() before its result shows, while toast time moves only when the manual clock
 * is advanced.
 */
#include "AskChatFixture.h"

#include "assistant/DodorChatError.h"
#include "backend/BackendError.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

class AskDodorViewModelTest : public ::testing::Test
{
protected:
    // Each model made here gets a tester on its message list that aborts the run when row signals
    // and contents disagree. There is one tester slot, so making a second model in a test ends the
    // watch on the first.
    std::unique_ptr<AskDodorViewModel> makeModel(std::optional<QUuid> projectId = std::nullopt,
                                                 std::optional<QString> projectName = std::nullopt, QSet<QUuid> pinned = {})
    {
        auto model = std::make_unique<AskDodorViewModel>(projectId, projectName, pinned, u"owner"_s,
                                                         askScriptedServices(script, clock, notifications));
        tester = std::make_unique<QAbstractItemModelTester>(model->messageList(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        return model;
    }
    // Types a question and sends it; the scripted service then holds the reply.
    std::shared_ptr<AskScriptedCall> ask(AskDodorViewModel &model, const QString &question)
    {
        model.setDraft(question);
        model.sendDraft();
        QCoreApplication::processEvents();
        EXPECT_FALSE(script->calls.isEmpty());
        // Returns null when nothing reached the service, so a caller can stop on it instead of
        // reading from an empty list.
        return script->calls.isEmpty() ? nullptr : script->calls.last();
    }
    static ChatMessage message(const QString &role, const QString &content, std::optional<ChatMessageFailure> failure = {})
    {
        return {QUuid::createUuid(), role, content, QDateTime(QDate(2026, 1, 4), QTime(8, 0), Qt::UTC), failure};
    }

    ManualClock clock{QDateTime(QDate(2026, 1, 6), QTime(4, 0), Qt::UTC)};
    NotificationCenter notifications;
    // Models made in the same test share this script, so calls, notes and reports add up across
    // them.
    std::shared_ptr<AskScript> script = std::make_shared<AskScript>();
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(AskDodorViewModelTest, StreamsAnAnswerIntoOneRowAndKeepsItsSources)
{
    auto model = makeModel();
    // The restored chat ends in an answer that broke off, which lets the test see what a failed
    // answer does to the next question's history.
    model->restore({message(u"user"_s, u"Old?"_s), message(u"assistant"_s, u"half"_s, ChatMessageFailure{u"lost"_s, true})}, {});
    // Blank drafts are left as typed.
    model->setDraft(u"  \n "_s);
    model->sendDraft();
    EXPECT_TRUE(script->calls.isEmpty());
    EXPECT_EQ(model->draft(), u"  \n "_s);

    auto call = ask(*model, u"  What did I decide?\n"_s);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->question.text, u"What did I decide?"_s);
    // Two things are left out of the history: the failed half answer, and the new question, which
    // travels in question.text alone.
    ASSERT_EQ(call->question.history.size(), 1);
    EXPECT_EQ(call->question.history[0].content, u"Old?"_s);
    // With nothing pinned the field has no value at all, rather than an empty set.
    EXPECT_FALSE(call->question.pinnedEntryIds.has_value());
    EXPECT_EQ(script->reports, (QList<QPair<bool, int>>{{false, 0}}));
    // Two restored rows, the question, and an assistant row that is added at once, still empty,
    // for the text to stream into.
    ASSERT_EQ(model->messages().size(), 4);
    EXPECT_EQ(model->messages()[2].content, u"What did I decide?"_s);
    EXPECT_EQ(model->messages()[3].role, u"assistant"_s);
    EXPECT_TRUE(model->isStreaming());
    EXPECT_TRUE(model->draft().isEmpty());

    call->onStatus(DodorChatStatus{u"search"_s, u"Reading your notes"_s});
    EXPECT_EQ(model->statusLabel(), u"Reading your notes"_s);
    QSignalSpy changed(model->messageList(), &QAbstractItemModel::dataChanged);
    call->onStatus(std::nullopt);
    call->onDelta(u"Keep "_s);
    call->onDelta(u"pricing."_s);
    // One signal per delta, both for row 3 alone. The spy was already listening when the status
    // was cleared, so this also proves that a status change does not touch the list.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 3);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 3);
    EXPECT_EQ(model->messages()[3].content, u"Keep pricing."_s);

    const DodorChatSource source{QUuid::createUuid(), u"Pricing call"_s, std::nullopt, std::nullopt};
    call->finish(DodorChatReply{{source}});
    // No events are processed after finish(), so the stream has to end within that call.
    EXPECT_FALSE(model->isStreaming());
    EXPECT_TRUE(model->statusLabel().isEmpty());
    EXPECT_EQ(model->sourcesByMessage().value(model->messages()[3].id), QList<DodorChatSource>{source});
    EXPECT_EQ(script->persisted, 1);
}

TEST_F(AskDodorViewModelTest, AnUnfinishedAnswerKeepsItsTextAndSaysWhatHappened)
{
    struct Case
    {
        const char *name;
        // The tool last reported before the failure. After create_text_entry the entry may already
        // exist, and asking again could write it twice, so retry is refused even though the error
        // itself says retryable. The create_task_draft case shows that a shared beginning of the
        // name is not enough for that.
        QString tool;
        std::exception_ptr error;
        QString expectedMessage;
        bool expectedRetry;
    };
    // The sentence is built in steps: the fixed opening, then advice if the server error is
    // retryable, then the server's own words in brackets if it sent readable ones.
    // {"error":"Internal failure…"} yields its inner text, while {"code":500}, "HTTP 503" and an
    // HTML page yield no brackets. Connection errors drop their own text for the advice to check
    // the connection, and the lost-answer sentence is shown unchanged.
    const QList<Case> cases{
        {"retryable server error", u"search"_s, std::make_exception_ptr(DodorChatError::server(u"Agent busy"_s, true)),
         u"Tuvo couldn't answer. The server had a problem. Try again in a moment. (Agent busy)"_s, true},
        {"not retryable", u"search"_s, std::make_exception_ptr(DodorChatError::server(u"Too long"_s, false)),
         u"Tuvo couldn't answer. (Too long)"_s, false},
        {"a function's JSON body", u"search"_s,
         std::make_exception_ptr(DodorChatError::server(uR"({"error":"Internal failure in function dodor-agent"})"_s, true)),
         u"Tuvo couldn't answer. The server had a problem. Try again in a moment. (Internal failure in function dodor-agent)"_s, true},
        {"a JSON body without words", u"search"_s, std::make_exception_ptr(DodorChatError::server(uR"({"code":500})"_s, true)),
         u"Tuvo couldn't answer. The server had a problem. Try again in a moment."_s, true},
        {"a status only", u"search"_s, std::make_exception_ptr(DodorChatError::server(u"HTTP 503"_s, true)),
         u"Tuvo couldn't answer. The server had a problem. Try again in a moment."_s, true},
        {"a proxy's page", u"search"_s, std::make_exception_ptr(DodorChatError::server(u"<html><body>502 Bad Gateway</body></html>"_s, true)),
         u"Tuvo couldn't answer. The server had a problem. Try again in a moment."_s, true},
        {"the answer was cut", u"search"_s,
         std::make_exception_ptr(DodorChatError::server(DodorChatError::lostAnswerSentence, true)),
         DodorChatError::lostAnswerSentence, true},
        {"a dropped connection", u"search"_s,
         std::make_exception_ptr(BackendError(BackendErrorKind::connectionLost, u"Network failure (connectionLost)"_s)),
         u"Tuvo couldn't answer. Check your connection."_s, true},
        {"transport failure", u"search"_s, std::make_exception_ptr(BackendError(BackendErrorKind::timeout, u"The server did not answer in time"_s)),
         u"Tuvo couldn't answer. Check your connection."_s, true},
        {"a writing step ran", u"create_text_entry"_s, std::make_exception_ptr(DodorChatError::server(u"x"_s, true)),
         AskDodorViewModel::mayAlreadyExistSentence, false},
        {"a name that only begins like one", u"create_task_draft"_s, std::make_exception_ptr(DodorChatError::server(u"x"_s, true)),
         u"Tuvo couldn't answer. The server had a problem. Try again in a moment. (x)"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel();
        auto call = ask(*model, u"Question"_s);
        call->onStatus(DodorChatStatus{c.tool, u"Working"_s});
        // The status is cleared and text arrives before the failure, so the view model has to
        // remember which tool ran and not rely on the label still showing.
        call->onStatus(std::nullopt);
        call->onDelta(u"Partial"_s);
        call->fail(c.error);
        ASSERT_EQ(model->messages().size(), 2);
        const ChatMessage &answer = model->messages()[1];
        EXPECT_EQ(answer.content, u"Partial"_s);
        ASSERT_TRUE(answer.failure);
        EXPECT_EQ(answer.failure->message, c.expectedMessage);
        EXPECT_EQ(answer.failure->retryable, c.expectedRetry);
        EXPECT_FALSE(model->isStreaming());
    }
}

TEST_F(AskDodorViewModelTest, AnEmptyAnswerIsRemovedAndRetryAsksTheQuestionOnce)
{
    auto model = makeModel();
    auto first = ask(*model, u"Q1"_s);
    // With no text received, the assistant row is taken away and the explanation goes to
    // errorMessage, as there is no row left to carry a failure.
    first->finish();
    ASSERT_EQ(model->messages().size(), 1);
    EXPECT_EQ(model->messages()[0].content, u"Q1"_s);
    EXPECT_EQ(model->errorMessage(), AskDodorViewModel::noAnswerSentence);

    // Nothing to retry: the last message is a question.
    model->retryLast();
    EXPECT_EQ(script->calls.size(), 1);

    auto second = ask(*model, u"Q2"_s);
    EXPECT_FALSE(model->errorMessage()) << "a new question clears the error";
    second->onDelta(u"Half"_s);
    second->fail(std::make_exception_ptr(DodorChatError::server(DodorChatError::lostAnswerSentence, true)));
    model->retryLast();
    QCoreApplication::processEvents();
    // Three calls in all: Q1, Q2 and the retry of Q2.
    ASSERT_EQ(script->calls.size(), 3);
    const auto resent = script->calls.last();
    EXPECT_EQ(resent->question.text, u"Q2"_s);
    // Unlike a first send, where the question is absent from the history, a retry finds it already
    // there as the last entry.
    EXPECT_EQ(resent->question.history.last().content, u"Q2"_s) << "the service does not add it again";
    QStringList contents;
    for (const ChatMessage &m : model->messages())
        contents.append(m.role + u':' + m.content);
    // The half answer is gone, replaced by a new empty row, and Q2 still stands only once.
    EXPECT_EQ(contents, (QStringList{u"user:Q1"_s, u"user:Q2"_s, u"assistant:"_s}));
    EXPECT_TRUE(model->draft().isEmpty());

    // While it streams: no retry, no clearing, a new prompt only fills the draft.
    model->clearConversation();
    model->startNewChatWith(u"Other"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->messages().size(), 3);
    EXPECT_EQ(model->draft(), u"Other"_s);
    resent->onDelta(u"Whole"_s);
    resent->finish();
    model->startNewChatWith(u"Fresh"_s);
    QCoreApplication::processEvents();
    // Once idle, the same call replaces the whole conversation and sends: what remains is the new
    // question and its empty answer row.
    EXPECT_EQ(model->messages().size(), 2);
    EXPECT_EQ(model->messages()[0].content, u"Fresh"_s);
}

// The first toast starts at 0 s and is due at 2 s, the second starts at 1 s and is due at 3 s. At
// 2 s the first timer runs out but must not remove a toast it did not start; the second is still
// there at 2.999 s and gone at 3 s.
TEST_F(AskDodorViewModelTest, ToastsClearTwoSecondsAfterTheirOwnStart)
{
    auto model = makeModel();
    model->showToast(u"Copied"_s);
    clock.advance(std::chrono::seconds(1));
    model->showToast(u"Saved as note"_s);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(model->actionToast(), u"Saved as note"_s) << "the first timer leaves the newer toast";
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(model->actionToast());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(model->actionToast());
}

TEST_F(AskDodorViewModelTest, AnAnswerBecomesATaskOnTheUsersOwnDay)
{
    auto model = makeModel();
    auto call = ask(*model, u"What's next?"_s);
    // The text is 31 characters plus 2000, far over the 500 kept for the description.
    const QString answer = u"- Call the printer. Then more.\n"_s + QString(2000, u'x');
    call->onDelta(answer);
    call->finish();
    // 04:00 UTC on the 6th is 20:00 on the 5th in Los Angeles.
    model->addTaskFromMessage(model->messages()[1].id.toString());
    QCoreApplication::processEvents();
    ASSERT_EQ(script->tasks.size(), 1);
    const JournalTask &task = script->tasks[0].first;
    // The title loses the list marker and stops at the end of the first sentence; the description
    // keeps the marker, as it is the raw start of the answer.
    EXPECT_EQ(task.title, u"Call the printer"_s);
    EXPECT_EQ(task.description, answer.left(500));
    // The local day is stored as midnight UTC of that date. Local midnight would be 08:00 UTC, and
    // the UTC day would be the 6th.
    EXPECT_EQ(task.scheduledDate, QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC));
    EXPECT_TRUE(task.addedToTodoList);
    EXPECT_EQ(task.priority, TaskPriority::medium);
    EXPECT_EQ(script->tasks[0].second, *script->userId);
    EXPECT_EQ(model->actionToast(), u"Added to today's actions"_s);

    // Signed out: nothing.
    script->userId.reset();
    model->addTaskFromMessage(model->messages()[1].id.toString());
    QCoreApplication::processEvents();
    EXPECT_EQ(script->tasks.size(), 1);
}

TEST_F(AskDodorViewModelTest, SavingAnAnswerNamesItsScopeAndReportsFailure)
{
    const QUuid project = QUuid::createUuid();
    // A project without a name, so the note's heading falls back to "in this project".
    auto model = makeModel(project, std::nullopt);
    auto call = ask(*model, u"Where does this stand?"_s);
    call->onDelta(u"All good."_s);
    call->finish();
    int refreshes = 0;
    // The observer writes to a local variable, so the notification must not be posted after this
    // test body has ended.
    notifications.addObserver(u"JournalEntriesRefreshed"_s, nullptr, [&](const Notification &) { ++refreshes; });

    model->saveMessageAsNote(model->messages()[0].id.toString()); // a question: nothing
    model->saveMessageAsNote(model->messages()[1].id.toString());
    QCoreApplication::processEvents();
    ASSERT_EQ(script->notes.size(), 1);
    EXPECT_EQ(script->notes[0].text, u"**Asked Tuvo in this project:** Where does this stand?"_s);
    EXPECT_EQ(script->notes[0].summary, u"## Answer\nAll good."_s);
    EXPECT_EQ(script->notes[0].projectId, project);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(model->actionToast(), u"Saved as note"_s);

    // This model has both a project and a pinned entry, to show which of the two decides where the
    // note goes.
    auto pinned = makeModel(project, u"Atlas"_s, {QUuid::createUuid()});
    auto pinnedCall = ask(*pinned, u"Q"_s);
    pinnedCall->onDelta(u"A"_s);
    pinnedCall->finish();
    script->noteError = std::make_exception_ptr(QuorvelError(u"Sign in to save this entry."_s));
    pinned->saveMessageAsNote(pinned->messages()[1].id.toString());
    QCoreApplication::processEvents();
    // The error's own text follows the fixed opening. The answer stays in place, so the same
    // message can be saved again below.
    EXPECT_EQ(pinned->errorMessage(), u"Couldn't save note: Sign in to save this entry."_s);
    script->noteError = {};
    pinned->saveMessageAsNote(pinned->messages()[1].id.toString());
    QCoreApplication::processEvents();
    EXPECT_EQ(script->notes.last().projectId, std::nullopt) << "pinned notes take no project";
}

} // namespace
} // namespace quorvel::test
