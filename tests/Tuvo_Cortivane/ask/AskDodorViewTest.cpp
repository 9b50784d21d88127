// The Ask screen: its scope texts, sending, the seed question, copying and cited notes on the screen's
// state; each message's parts on the message state; and the screen rendered offscreen (under test-output/).
#include "AskChatFixture.h"
#include "AskDodorMessageViewState.h"
#include "AskDodorViewState.h"

#include "../notes/NoteViewHost.h"
#include "ListWalk.h"

#include "assistant/DodorChatError.h"
#include "shell/MainWindowRequests.h"
#include "shell/EntryOpenRequest.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// Drives Ask chats against a scripted service and checks them at three levels: the screen's state
// object, the state of a single message, and the QML screen rendered in a window. A test makes a
// chat, sends a question through it, then plays the service's part by calling onStatus, onDelta,
// finish or fail on the recorded call. The chats of a test share one script, clock and
// notification center, so the newest recorded call belongs to whichever chat sent last. The item
// lookups read the window of the latest render, so render has to come first.
class AskDodorViewTest : public ::testing::Test
{
protected:
    // Without arguments the chat covers everything; a project id or a pinned count narrows it.
    // Pinned ids are random, because the tests that use them depend on how many there are and not
    // on which notes they name.
    std::unique_ptr<AskDodorViewModel> makeChat(std::optional<QUuid> projectId = std::nullopt,
                                                std::optional<QString> projectName = std::nullopt, int pinned = 0)
    {
        QSet<QUuid> ids;
        for (int i = 0; i < pinned; ++i)
            ids.insert(QUuid::createUuid());
        return std::make_unique<AskDodorViewModel>(projectId, projectName, ids, u"owner"_s,
                                                   askScriptedServices(script, clock, notifications));
    }
    // Sends the question and returns the call it produced, for the test to answer. The event pass
    // lets the send reach the script before the list is read. The question must be one the model
    // accepts and no reply may be streaming: otherwise nothing new is recorded, and last() gives
    // an older call or fails on an empty list.
    std::shared_ptr<AskScriptedCall> ask(AskDodorViewModel &chat, const QString &question)
    {
        chat.setDraft(question);
        chat.sendDraft();
        QCoreApplication::processEvents();
        return script->calls.last();
    }
    // Renders the screen over `chat` at the given size and saves the picture.
    QQuickItem *render(AskDodorViewModel &chat, const QString &name, int width = 820, int height = 640)
    {
        // Replacing the harness destroys the previous window and engine, so item pointers taken
        // before a render must not be used after it. The conversation itself lives in the chat and
        // carries over to the new window.
        harness = std::make_unique<QmlHarness>();
        // The property has to exist before the QML below is loaded, since its vm binding looks up
        // askChat by this name.
        harness->engine().rootContext()->setContextProperty(u"askChat"_s, &chat);
        const QByteArray qml = "import TuvoCortivane\nimport TuvoCortivane.Appearance\nimport TuvoCortivane.Ask\n"
                               "import QtQuick\nimport QtQuick.Controls\n"
                               "ApplicationWindow { width: " + QByteArray::number(width) + "; height: " + QByteArray::number(height) +
                               "; visible: true; color: Palette.window\n"
                               "  AskDodorView { objectName: \"screen\"; anchors.fill: parent; vm: askChat } }\n";
        QQuickWindow *window = loadNoteViewHost(*harness, folder, qml);
        EXPECT_NE(window, nullptr);
        QCoreApplication::processEvents();
        // A second pass takes up events that were posted while the first one ran.
        QCoreApplication::processEvents();
        EXPECT_FALSE(harness->saveGrab(name).isEmpty());
        return harness->findItem(u"screen"_s);
    }
    // The shown item of that name: a question's row holds an answer's parts too, hidden, and the list makes
    // its rows in no fixed order.
    QQuickItem *shownItem(const QString &objectName) const
    {
        // Walks depth first and gives up a branch at its first hidden item, so a match inside a
        // hidden part is passed over and the search goes on to the next row. It is a std::function
        // because the lambda has to call itself by name.
        const std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
            if (!item->isVisible())
                return nullptr;
            if (item->objectName() == objectName)
                return item;
            for (QQuickItem *child : item->childItems())
                if (QQuickItem *found = find(child))
                    return found;
            return nullptr;
        };
        return harness->window() ? find(harness->window()->contentItem()) : nullptr;
    }
    bool shown(const QString &objectName) const { return shownItem(objectName) != nullptr; }
    QString textOf(const QString &objectName) const
    {
        QQuickItem *item = shownItem(objectName);
        // Falls back to a lookup that also returns hidden items, so a matching text does not prove
        // that the item can be seen; use shown() for that. An item found nowhere gives an empty
        // string.
        if (!item)
            item = findVisualItem(harness->window(), objectName);
        return item ? item->property("text").toString() : QString();
    }

    // Time stands at 17:00 UTC on 6 January 2026 unless a test moves it, so results do not depend
    // on the day of the run.
    ManualClock clock{QDateTime(QDate(2026, 1, 6), QTime(17, 0), Qt::UTC)};
    NotificationCenter notifications;
    std::shared_ptr<AskScript> script = std::make_shared<AskScript>();
    QTemporaryDir folder;
    // Declared last and therefore destroyed first: the window and engine go before the temporary
    // folder and the notification center.
    std::unique_ptr<QmlHarness> harness;
};

TEST_F(AskDodorViewTest, ScopeTextsFollowTheModel)
{
    // An empty banner or header means that the text is not checked for that case, not that it is
    // expected to be empty.
    struct Case
    {
        const char *name;
        std::unique_ptr<AskDodorViewModel> chat;
        QString scope, title, navigation, banner, header;
        int padding;
    };
    const QUuid project = QUuid::createUuid();
    // A plain array, because each case owns its chat through a unique_ptr and a container's
    // initializer list could only copy its elements. One and three pinned notes cover the singular
    // and the plural wording.
    Case cases[] = {
        {"everything", makeChat(), u"everything"_s, u"Ask your Cortivane"_s, u"Ask"_s, {}, {}, 60},
        {"one pinned", makeChat(std::nullopt, std::nullopt, 1), u"pinned"_s, u"Ask your Cortivane"_s, u"Ask"_s,
         u"Asking about 1 note from your map"_s, {}, 60},
        {"three pinned", makeChat(std::nullopt, std::nullopt, 3), u"pinned"_s, u"Ask your Cortivane"_s, u"Ask"_s,
         u"Asking about 3 notes from your map"_s, {}, 60},
        {"named project", makeChat(project, u"Atlas"_s), u"project"_s, u"Ask about Atlas"_s, u"Ask · Atlas"_s, {}, u"Atlas"_s, 30},
        {"unnamed project", makeChat(project), u"project"_s, u"Ask about this project"_s, u"Ask"_s, {}, u"This project"_s, 30},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        AskDodorViewState screen;
        screen.setVm(c.chat.get());
        EXPECT_EQ(screen.scope(), c.scope);
        EXPECT_EQ(screen.emptyTitle(), c.title);
        EXPECT_EQ(screen.navigationTitle(), c.navigation);
        EXPECT_EQ(screen.emptyTopPadding(), c.padding);
        if (!c.banner.isEmpty())
            EXPECT_EQ(screen.bannerText(), c.banner);
        if (!c.header.isEmpty())
            EXPECT_EQ(screen.projectHeaderName(), c.header);
        // Only the project scope has its own first suggestion; everything and pinned share the
        // pricing question.
        EXPECT_EQ(screen.seedPrompts().first(), c.scope == u"project" ? u"What did we decide here?"_s : u"What did I decide about pricing?"_s);
        // None of these chats has a message yet, so there is nothing to start afresh from.
        EXPECT_FALSE(screen.newChatEnabled());
    }
}

// Follows one screen through a whole session, so the order matters: the blank drafts come first,
// while the script has no calls, which lets the seed question be checked as call number 0.
TEST_F(AskDodorViewTest, SendingSeedCopyAndCitedNotes)
{
    auto chat = makeChat();
    AskDodorViewState screen;
    screen.setNotificationCenter(&notifications);
    screen.setVm(chat.get());
    // Spaces and tabs alone count as an empty draft, unlike the line break tried next.
    chat->setDraft(u" \t "_s);
    EXPECT_FALSE(screen.canSend());
    chat->setDraft(u"\n"_s);
    EXPECT_TRUE(screen.canSend()) << "line breaks enable the button";
    screen.send();
    // Gives a queued send the chance to show up; without this pass the empty call list would prove
    // little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(script->calls.isEmpty()) << "the model drops a line-break-only draft";

    QSignalSpy scrolls(&screen, &AskDodorViewState::scrollToEndRequested);
    screen.setSeedPrompt(u"What's open?"_s);
    screen.appear();
    // The second appear stands for the screen being shown again, which must not repeat the seed.
    screen.appear();
    QCoreApplication::processEvents();
    ASSERT_EQ(script->calls.size(), 1) << "the seed goes out once";
    EXPECT_EQ(script->calls[0]->question.text, u"What's open?"_s);
    EXPECT_FALSE(screen.canSend()) << "not while a reply streams";
    // Sending may already have asked for a scroll, so the count is taken here and only growth
    // after the delta is tested.
    const qsizetype before = scrolls.size();
    script->calls[0]->onDelta(u"Two things."_s);
    EXPECT_GT(scrolls.size(), before) << "a streamed piece scrolls to the end";
    script->calls[0]->finish();
    EXPECT_TRUE(screen.newChatEnabled());

    screen.copyMessage(u"Two things."_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Two things."_s);
    EXPECT_EQ(chat->actionToast(), u"Copied"_s);

    QList<EntryOpenRequest> opened;
    // The screen was given this same center above, so the request it posts lands in the list,
    // decoded from the notification's payload.
    notifications.addObserver(MainWindowRequests::openEntry, nullptr, [&](const Notification &notification) {
        opened.append(MainWindowRequests::payload(notification).value<EntryOpenRequest>());
    });
    QSignalSpy dismissals(&screen, &AskDodorViewState::dismissRequested);
    const QUuid note = QUuid::createUuid();
    screen.openSource(note.toString(QUuid::WithoutBraces));
    EXPECT_EQ(opened, (QList<EntryOpenRequest>{{note, std::nullopt}}));
    EXPECT_EQ(dismissals.size(), 0) << "the main window's screen stays open";
    auto projectChat = makeChat(QUuid::createUuid(), u"Atlas"_s);
    // The same screen switches to a project chat, so the dismissal counter goes from 0 to 1
    // because of the scope alone; the note and the call are unchanged.
    screen.setVm(projectChat.get());
    screen.openSource(note.toString(QUuid::WithoutBraces));
    EXPECT_EQ(dismissals.size(), 1) << "the project sheet closes";
}

// Feeds one message's properties straight into its state object, without a chat or a window, and
// compares which parts it says to show.
TEST(AskDodorMessageViewState, ShowsWhatTheMessageAndTheChatAllow)
{
    // The first group holds what goes in, the second what should come out. retryable belongs to
    // the failure and canRetry to the chat's present state; the button needs both.
    struct Case
    {
        const char *name;
        QString role, content;
        bool hasFailure, retryable, streaming, canRetry;
        QString statusLabel;
        QString body;
        bool retry, footer, actions;
    };
    // The body is markdown as soon as an assistant message has content, status while it streams
    // without any, and none otherwise. Footer and actions need an answer with content that neither
    // streams nor failed, so "answered" is the one case with both. The three failed cases switch
    // off one retry condition at a time.
    const Case cases[] = {
        {"question", u"user"_s, u"Hi"_s, false, false, false, true, {}, u"none"_s, false, false, false},
        {"thinking", u"assistant"_s, {}, false, false, true, false, {}, u"status"_s, false, false, false},
        {"progress", u"assistant"_s, {}, false, false, true, false, u"Reading notes"_s, u"status"_s, false, false, false},
        {"growing", u"assistant"_s, u"Part"_s, false, false, true, false, {}, u"markdown"_s, false, false, false},
        {"answered", u"assistant"_s, u"Done"_s, false, false, false, true, {}, u"markdown"_s, false, true, true},
        {"empty, not streaming", u"assistant"_s, {}, false, false, false, true, {}, u"none"_s, false, false, false},
        {"failed, last", u"assistant"_s, u"Part"_s, true, true, false, true, {}, u"markdown"_s, true, false, false},
        {"failed, not last", u"assistant"_s, u"Part"_s, true, true, false, false, {}, u"markdown"_s, false, false, false},
        {"failed for good", u"assistant"_s, u"Part"_s, true, false, false, true, {}, u"markdown"_s, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AskDodorMessageViewState view;
        // The values are set by name through the meta-object. A misspelt name would only create a
        // dynamic property and leave the real one at its default.
        view.setProperty("role", c.role);
        view.setProperty("content", c.content);
        view.setProperty("hasFailure", c.hasFailure);
        view.setProperty("failureRetryable", c.retryable);
        view.setProperty("isStreaming", c.streaming);
        view.setProperty("canRetry", c.canRetry);
        view.setProperty("statusLabel", c.statusLabel);
        EXPECT_EQ(view.bodyKind(), c.body);
        // Checked for every case, even where the body shows no status: the text falls back to the
        // thinking line whenever the label is empty.
        EXPECT_EQ(view.statusText(), c.statusLabel.isEmpty() ? u"Thinking…"_s : c.statusLabel);
        EXPECT_EQ(view.showsRetry(), c.retry);
        EXPECT_EQ(view.showsFooter(), c.footer);
        EXPECT_EQ(view.showsActions(), c.actions);
    }

    AskDodorMessageViewState cited;
    cited.setProperty("role", u"assistant"_s);
    cited.setProperty("hasFailure", true);
    cited.setProperty("sources", AskMessageListModel::sourcesForQml({
        {QUuid::createUuid(), u"Standup"_s, QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC), u"meeting"_s},
        {QUuid::createUuid(), u"Plan"_s, std::nullopt, std::nullopt},
        {QUuid::createUuid(), u"Memo"_s, std::nullopt, u"text"_s}}));
    EXPECT_TRUE(cited.showsFooter()) << "cited notes show even on a failed answer";
    EXPECT_EQ(cited.sourcesTitle(), u"Sources (3)"_s);
    const QVariantList rows = cited.sourceRows();
    EXPECT_EQ(rows[0].toMap()[u"icon"_s], u"video"_s);
    // Only the presence of a date is tested, which keeps the check free of date formats and
    // locales. The second source has neither date nor kind, and gets an empty text and the
    // document icon.
    EXPECT_FALSE(rows[0].toMap()[u"dateText"_s].toString().isEmpty());
    EXPECT_EQ(rows[1].toMap()[u"icon"_s], u"doc.text"_s);
    EXPECT_TRUE(rows[1].toMap()[u"dateText"_s].toString().isEmpty());
    EXPECT_FALSE(cited.sourcesExpanded());
    cited.toggleSources();
    EXPECT_TRUE(cited.sourcesExpanded());
}

TEST_F(AskDodorViewTest, RendersEveryScopeAndStateOfTheScreen)
{
    auto everything = makeChat();
    render(*everything, u"ask-empty-everything"_s);
    EXPECT_EQ(textOf(u"askEmptyTitle"_s), u"Ask your Cortivane"_s);
    EXPECT_TRUE(shown(u"askToolbar"_s));
    EXPECT_FALSE(shown(u"askPinnedBanner"_s));
    EXPECT_FALSE(shown(u"askProjectHeader"_s));
    EXPECT_TRUE(shown(u"askSeedPrompt2"_s));

    auto project = makeChat(QUuid::createUuid(), u"Atlas"_s);
    // A project chat swaps the toolbar for its own header, so the two checks below mirror those
    // above.
    render(*project, u"ask-empty-project"_s, 720, 560);
    EXPECT_TRUE(shown(u"askProjectHeader"_s));
    EXPECT_FALSE(shown(u"askToolbar"_s));
    EXPECT_EQ(textOf(u"askEmptyTitle"_s), u"Ask about Atlas"_s);

    auto one = makeChat(std::nullopt, std::nullopt, 1);
    render(*one, u"ask-empty-pinned-one"_s);
    EXPECT_EQ(textOf(u"askBannerText"_s), u"Asking about 1 note from your map"_s);
    auto three = makeChat(std::nullopt, std::nullopt, 3);
    render(*three, u"ask-empty-pinned-three"_s);
    EXPECT_EQ(textOf(u"askBannerText"_s), u"Asking about 3 notes from your map"_s);

    // Streaming: "Thinking…", then the agent's step.
    auto chat = makeChat();
    auto call = ask(*chat, u"What did I decide about pricing?"_s);
    render(*chat, u"ask-streaming-thinking"_s);
    EXPECT_EQ(textOf(u"askAnswerStatus"_s), u"Thinking…"_s);
    EXPECT_FALSE(findVisualItem(harness->window(), u"askSend"_s)->isEnabled());
    // The status arrives while the window is open and nothing is rendered anew, so the new text
    // can only come through the screen's bindings.
    call->onStatus(DodorChatStatus{u"search_notes"_s, u"Looking through your notes"_s});
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf(u"askAnswerStatus"_s), u"Looking through your notes"_s);
    harness->saveGrab(u"ask-streaming-status"_s);

    // An answer with sources, opened, and its actions; then a toast.
    call->onStatus(std::nullopt);
    call->onDelta(u"## Pricing\nYou decided to keep **€12** a month and review it in *March*.\n- Annual plan at €120"_s);
    call->finish(DodorChatReply{{{QUuid::createUuid(), u"Pricing call with Ann"_s, QDateTime(QDate(2026, 1, 2), QTime(15, 0), Qt::UTC), u"meeting"_s},
                                 {QUuid::createUuid(), u"Plans and tiers"_s, std::nullopt, u"text"_s}}});
    // Renders the finished chat in a new window, then looks up the toggle there; a pointer from
    // the streaming window would be dangling.
    render(*chat, u"ask-answer"_s);
    EXPECT_TRUE(shown(u"askActionsTitled"_s));
    QQuickItem *toggle = shownItem(u"askSourcesToggle"_s);
    ASSERT_NE(toggle, nullptr);
    // Emits the signal directly, so the button's handler runs without a mouse event or a position
    // to hit.
    QMetaObject::invokeMethod(toggle, "clicked");
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown(u"askSourceRow1"_s));
    chat->showToast(u"Saved as note"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf(u"askToastText"_s), u"Saved as note"_s);
    harness->saveGrab(u"ask-sources-open-toast"_s);

    // A narrow column: icons only.
    render(*chat, u"ask-answer-narrow"_s, 240, 640);
    EXPECT_TRUE(shown(u"askActionsIcons"_s));
    EXPECT_FALSE(shown(u"askActionsTitled"_s));

    // Failed: with "Try again" while it is the last message, without once the agent wrote something.
    auto failing = makeChat();
    auto lost = ask(*failing, u"And the launch date?"_s);
    lost->onDelta(u"The launch moved to"_s);
    lost->fail(std::make_exception_ptr(DodorChatError::server(DodorChatError::lostAnswerSentence, true)));
    render(*failing, u"ask-failed-retry"_s);
    EXPECT_TRUE(shown(u"askRetryButton"_s));
    auto wrote = ask(*failing, u"Add a task for it"_s);
    wrote->onStatus(DodorChatStatus{u"create_task"_s, u"Adding a task"_s});
    // The flag is true here just as in the first failure; the create_task step reported before it
    // is what stands for the agent having written something.
    wrote->fail(std::make_exception_ptr(DodorChatError::server(u"x"_s, true)));
    render(*failing, u"ask-failed-no-retry"_s);
    EXPECT_EQ(textOf(u"askFailureText"_s).isEmpty(), false);
}

// The suggested questions of a new chat and the messages of a conversation are lists a user moves through by the
// keys: Tab reaches each, the list keys move the keyboard from row to row with the current one ringed, and Tab
// from a message reaches its buttons.
TEST_F(AskDodorViewTest, TheKeysMoveThroughTheSuggestedQuestionsAndTheMessages)
{
    // Walks all lists in the window, not just the expected one. The check for the expected place
    // comes first because the loop would pass without testing anything if no list were found. An
    // empty result from walkList means it had nothing to report.
    const auto walkEveryList = [this](const QString &expected) {
        QList<walk::FoundList> lists = walk::listsIn(harness->window());
        EXPECT_TRUE(std::any_of(lists.begin(), lists.end(), [&](const walk::FoundList &found) { return found.place.contains(expected); }))
            << expected.toStdString() << " is not among the lists the walk finds";
        for (walk::FoundList &found : lists)
            EXPECT_EQ(walk::walkList(harness->window(), found, true), QStringList()) << found.place.toStdString();
    };

    // The ring on the row the keys moved to, to look at.
    const auto grabSecondRow = [this](const QString &objectName, const QString &picture) {
        QQuickItem *list = findVisualItem(harness->window(), objectName);
        ASSERT_NE(list, nullptr);
        // A real item view takes the keyboard focus itself, while the suggested questions sit in a
        // plain container, where the first question has to take it. The class is compared by name,
        // which needs no private Qt header.
        QQuickItem *first = list->inherits("QQuickItemView") ? list : findVisualItem(harness->window(), u"askSeedPrompt0"_s);
        ASSERT_NE(first, nullptr);
        // The Tab reason marks the focus as coming from the keyboard, which is what Qt Quick
        // Controls base their visual focus on.
        first->forceActiveFocus(Qt::TabFocusReason);
        // Home gives a known start wherever the list stood, so Down ends on the second row: from
        // the last of six messages, index 5, the keys go to 0 and then to 1.
        QTest::keyClick(harness->window(), Qt::Key_Home);
        QTest::keyClick(harness->window(), Qt::Key_Down);
        QCoreApplication::processEvents();
        EXPECT_FALSE(harness->saveGrab(picture).isEmpty());
    };

    auto fresh = makeChat();
    render(*fresh, u"ask-keys-suggested"_s);
    grabSecondRow(u"askEmptyState"_s, u"ask-keys-suggested-current"_s);
    walkEveryList(u"askEmptyState"_s);

    // Three questions answered: six messages, taller together than the window.
    auto chat = makeChat();
    // Each answer is finished before the next question, since nothing can be sent while a reply
    // streams. Three rounds of question and answer give the six messages asserted below.
    for (int n = 1; n <= 3; ++n) {
        auto call = ask(*chat, u"Question %1 about the launch?"_s.arg(n));
        call->onDelta(u"Answer %1: the launch moved to March, and the team agreed to review the pricing then.\n"
                      "- Ann owns the plan\n- Ben drafts the note"_s.arg(n));
        call->finish();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(chat->messages().size(), 6);
    render(*chat, u"ask-keys-messages"_s, 820, 480);
    // The last answer shows whole above the composer, its buttons too.
    QQuickItem *messages = findVisualItem(harness->window(), u"askMessages"_s);
    ASSERT_NE(messages, nullptr);
    QQuickItem *bottom = findVisualItem(harness->window(), u"ask-bottom"_s);
    ASSERT_NE(bottom, nullptr);
    // Maps the end marker into the list's own coordinates, where 0 to height is the visible part:
    // in a list 300 high, a marker ending at 300 passes and one ending at 310 is cut off. This
    // must be measured before the keys are tried, because Home scrolls away from the end.
    const QRectF end = bottom->mapRectToItem(messages, QRectF(0, 0, bottom->width(), bottom->height()));
    EXPECT_TRUE(end.top() >= 0 && end.bottom() <= messages->height()) << end.top() << " of " << messages->height();
    grabSecondRow(u"askMessages"_s, u"ask-keys-messages-current"_s);
    walkEveryList(u"askMessages"_s);
}

} // namespace
} // namespace quorvel::test
