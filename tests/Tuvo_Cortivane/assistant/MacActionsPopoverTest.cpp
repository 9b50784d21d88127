// The actions popover of a note: what its content holds for a strip state, the controls of a done line,
// and the popover drawn over a scripted strip (offscreen renders under test-output/).
#include "StripRig.h"

#include "../notes/NoteViewHost.h"
#include "QmlHarness.h"

#include "MacActionsPopoverState.h"
#include "MacActionsStripContent.h"
#include "SymbolCatalog.h"

#include "assistant/TuvoActionsError.h"
#include "support/Json.h"
#include "support/UuidText.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlContext>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

using Emphasis = TuvoStripState::Row::Emphasis;

const QUuid popoverEntry = QUuid::fromString(u"3A000000-0000-4000-8000-0000000000A1"_s);
const QUuid popoverUser = QUuid::fromString(u"3B000000-0000-4000-8000-0000000000B1"_s);
const QUuid popoverTask = QUuid::fromString(u"3C000000-0000-4000-8000-0000000000C1"_s);

// The same number gives the same id again, so a test can name an action by its number without
// keeping the object.
QUuid popoverId(int n)
{
    return QUuid::fromString(QStringLiteral("3D000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Sets just the identity and the kind. Status, payload and creation time stay at their defaults
// until a caller fills them in.
TuvoAction actionOf(int n, TuvoActionKind kind)
{
    TuvoAction action;
    action.id = popoverId(n);
    action.entryId = popoverEntry;
    action.kind = kind;
    return action;
}

TEST(MacActionsStripContentRules, fromStateTakesRowsAndSymbolsOfTheWaitingItems)
{
    // Three finished rows separate the two conditions for opening a brief: a hand-off that
    // qualifies, a reminder of the wrong kind, and a hand-off that is struck through.
    TuvoStripState state;
    TuvoStripState::Row handoff{popoverId(1), TuvoActionKind::handoffAI, u"paperplane"_s, u"Brief sent"_s,
                                Emphasis::normal, false, true};
    TuvoStripState::Row missed{popoverId(2), TuvoActionKind::taskRemind, u"bell.slash"_s, u"Reminder missed"_s,
                               Emphasis::quiet, false, true};
    TuvoStripState::Row undone{popoverId(3), TuvoActionKind::handoffAI, u"paperplane"_s, u"Brief withdrawn"_s,
                               Emphasis::struck, true, false};
    state.rows = {handoff, missed, undone};
    // One waiting item for each symbol rule. The unknown kind and the item without an action both
    // end at sparkles, by different routes.
    const struct
    {
        int id;
        std::optional<TuvoActionKind> kind;
        const char *symbol;
    } waiting[] = {
        {10, TuvoActionKind::taskCreate, "plus.circle"},
        {11, TuvoActionKind::taskComplete, "checkmark.circle"},
        {12, TuvoActionKind::taskReschedule, "calendar"},
        {13, TuvoActionKind::taskRemind, "bell"},
        {14, TuvoActionKind::handoffAI, "paperplane"},
        {15, TuvoActionKind::unknown, "sparkles"},
        {16, std::nullopt, "sparkles"},
    };
    TuvoStripState::Card card{u"Tuvo wants to do 7 things"_s, {}};
    QList<TuvoAction> actions;
    // The card items carry no kind. The symbol has to be found by looking up the item's id among
    // the actions, which is why both lists are built from the same ids.
    for (const auto &w : waiting) {
        card.items.append({popoverId(w.id), u"Item %1"_s.arg(w.id), u"a quote"_s});
        // Item 16 has no kind and gets no action, so its lookup finds nothing.
        if (w.kind)
            actions.append(actionOf(w.id, *w.kind));
    }
    // A second action with the id of the first waiting item does not decide its symbol.
    actions.append(actionOf(10, TuvoActionKind::taskRemind));
    state.card = card;

    const MacActionsStripContent content = MacActionsStripContent::fromState(state, actions);
    ASSERT_EQ(content.done.size(), 3);
    // Id, text, the two flags, symbol and emphasis are taken over from the state's row as they
    // are; the final true is derived from the kind and the emphasis.
    EXPECT_EQ(content.done[0], (MacActionsStripContent::Row{popoverId(1), u"Brief sent"_s, false, true, u"paperplane"_s,
                                                            Emphasis::normal, true}));
    EXPECT_FALSE(content.done[1].opensHandoff);
    EXPECT_FALSE(content.done[2].opensHandoff) << "a struck hand-off line offers no brief";
    EXPECT_EQ(content.done[2].emphasis, Emphasis::struck);
    EXPECT_EQ(content.cardTitle, u"Tuvo wants to do 7 things"_s);
    ASSERT_EQ(content.pending.size(), 7);
    // Comparing by index also checks that the waiting items keep the card's order.
    for (qsizetype i = 0; i < content.pending.size(); ++i) {
        const MacActionsStripContent::Row &row = content.pending[i];
        EXPECT_EQ(row.symbol, QString::fromLatin1(waiting[i].symbol)) << waiting[i].id;
        // Undo, dismiss and the brief belong to done lines, so a waiting row has none of them, not
        // even item 14, which is a hand-off.
        EXPECT_FALSE(row.canUndo || row.canDismiss || row.opensHandoff);
        EXPECT_EQ(row.emphasis, Emphasis::normal);
    }
    for (const MacActionsStripContent::Row &row : content.done + content.pending)
        EXPECT_TRUE(SymbolCatalog::knows(row.symbol)) << row.symbol.toStdString();
    // Two of these names occur in no row above, so they are checked by name.
    for (const char *stripSymbol : {"exclamationmark.circle", "bell.slash", "questionmark.circle"})
        EXPECT_TRUE(SymbolCatalog::knows(QString::fromLatin1(stripSymbol))) << stripSymbol;

    // The actions passed here are not empty. The content still is, because rows come from the
    // state and the actions merely help to pick symbols.
    EXPECT_EQ(MacActionsStripContent::fromState(TuvoStripState::empty, actions), MacActionsStripContent{});
}

TEST(MacActionsStripContentRules, fromActionsBuildsTheSameAsTheStrip)
{
    // Unlike the test above, this one starts from a raw action, so status, payload and creation
    // time have to be filled in for a strip to be built from it.
    TuvoAction waiting = actionOf(1, TuvoActionKind::taskCreate);
    waiting.status = TuvoActionStatus::proposed;
    waiting.payload = Json{{"title", "Call the bank"}};
    waiting.createdAt = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    // One hour after the creation time. The moment is passed in, so the result does not depend on
    // the day the test runs.
    const QDateTime now(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    const MacActionsStripContent content = MacActionsStripContent::fromActions({waiting}, {}, now);
    ASSERT_EQ(content.pending.size(), 1);
    EXPECT_EQ(content.pending[0].symbol, u"plus.circle"_s);
    EXPECT_TRUE(content.cardTitle.has_value());
    EXPECT_TRUE(content.done.isEmpty());
}

TEST(MacActionsStripContentRules, doneLineControls)
{
    using Controls = MacActionsStripContent::Controls;
    // The four expected flags stand for Open, the dot, Undo and Dismiss, in that order. The dot
    // appears when Open has another control beside it. A changed line loses Undo, so a changed
    // hand-off that could just be undone keeps Open alone and loses its dot as well. Undo and
    // Dismiss are not offered together: Undo wins until the line has changed.
    const struct
    {
        const char *name;
        bool canUndo;
        bool canDismiss;
        bool opensHandoff;
        bool changed;
        Controls expected;
    } cases[] = {
        {"undo wins over dismiss", true, true, false, false, {false, false, true, false}},
        {"changed: dismiss instead of undo", true, true, false, true, {false, false, false, true}},
        {"changed without dismiss: nothing", true, false, false, true, {false, false, false, false}},
        {"dismiss alone", false, true, false, false, {false, false, false, true}},
        {"hand-off alone: Open without the dot", false, false, true, false, {true, false, false, false}},
        {"hand-off with undo", true, false, true, false, {true, true, true, false}},
        {"changed hand-off keeps Open", true, false, true, true, {true, false, false, false}},
        {"hand-off with dismiss", false, true, true, true, {true, true, false, true}},
        {"nothing", false, false, false, false, {}},
    };
    for (const auto &c : cases) {
        // A fresh row for each case, with id, text and symbol left at their defaults, since the
        // choice is tested on these flags alone.
        MacActionsStripContent::Row row;
        row.canUndo = c.canUndo;
        row.canDismiss = c.canDismiss;
        row.opensHandoff = c.opensHandoff;
        EXPECT_EQ(MacActionsStripContent::controls(row, c.changed), c.expected) << c.name;
    }
}

// Adds one stored task to the rig, so that a done line can point to a task the store really holds,
// and a QML host that draws the popover over the rig's model.
class MacActionsPopoverTest : public ::testing::Test, protected StripRig
{
protected:
    MacActionsPopoverTest()
        : StripRig(popoverEntry)
    {
        taskData.userId = popoverUser;
        JournalTask task;
        task.id = popoverTask;
        task.title = u"Call the bank"_s;
        task.addedToTodoList = true;
        task.scheduledDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::UTC);
        taskData.tasks = {task};
        // Runs after the task has been put into the data store, because the load is what brings it
        // into the task store.
        runTask(store.load(true));
        model.setIsOwner(true);
    }

    // n decides both the id and the minute of creation, so it has to stay within 0 to 59.
    TuvoAction proposal(int n, const char *title, QString quote = {})
    {
        TuvoAction action = actionOf(n, TuvoActionKind::taskCreate);
        action.status = TuvoActionStatus::proposed;
        action.payload = Json{{"title", title}};
        // An empty quote leaves the field unset, which is the state the second box of the waiting
        // test needs.
        if (!quote.isEmpty())
            action.triggerQuote = quote;
        action.createdAt = QDateTime(QDate(2026, 1, 5), QTime(8, n), Qt::UTC);
        return action;
    }

    // The action lies n minutes before the clock's time, so done(1) is more recent than done(2).
    // With onTheStoredTask false the payload names no task at all.
    TuvoAction done(int n, const char *title, bool onTheStoredTask = true)
    {
        TuvoAction action = actionOf(n, TuvoActionKind::taskComplete);
        action.status = TuvoActionStatus::done;
        action.payload = Json{{"title", title}};
        // The id is added to the payload in lower case, while the request to open the task is
        // expected to carry it in upper case.
        if (onTheStoredTask)
            (*action.payload)["task_id"] = lowerText(popoverTask).toStdString();
        action.hasUndo = true;
        action.createdAt = clock.now().addSecs(-60 * n);
        return action;
    }

    // Has to run before text and shown, which search the window it stores. The result is null when
    // the host could not be loaded, so callers assert on it. The model is put into the context
    // first, because the host's QML names it.
    QQuickWindow *show(int height)
    {
        harness.engine().rootContext()->setContextProperty(u"stripModel"_s, &model);
        const QByteArray host = "import TuvoCortivane\nimport TuvoCortivane.Appearance\nimport TuvoCortivane.Assistant\n"
                                "import QtQuick\nimport QtQuick.Controls\n"
                                "ApplicationWindow {\n width: 360\n height: " + QByteArray::number(height)
                                + "\n visible: true\n color: Palette.raisedSurface\n"
                                  " MacActionsPopover { objectName: \"popover\"; x: 10; model: stripModel }\n}\n";
        window = loadNoteViewHost(harness, folder, host);
        return window;
    }
    // A missing item gives a marker text instead of an empty one, so it cannot be mistaken for an
    // item whose text is empty.
    QString text(const QString &name) const
    {
        QQuickItem *item = findVisualItem(window, name);
        return item ? item->property("text").toString() : u"<missing>"_s;
    }
    // An item that does not exist counts as not shown, just like one that exists but is invisible.
    bool shown(const QString &name) const
    {
        QQuickItem *item = findVisualItem(window, name);
        return item && item->isVisible();
    }
    void render(const QString &name)
    {
        // Lets pending updates run and then sends the queued deletions, which processEvents does
        // not deliver, so that removed rows are gone before the grab.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(harness.saveGrab(name).isEmpty());
    }

    // Members are destroyed in reverse order and before the base class, so the harness goes first,
    // while the folder and the rig's model that its context points to still exist.
    QTemporaryDir folder;
    QmlHarness harness;
    QQuickWindow *window = nullptr;
};

TEST_F(MacActionsPopoverTest, drawsWaitingItemsErrorsAndDoneLines)
{
    backend.actions = {proposal(1, "Call the bank", u"call the bank tomorrow"_s), proposal(2, "Book the room")};
    runTask(model.controller().reload());
    ASSERT_NE(show(520), nullptr);
    // A second state object beside the one behind the drawn popover. Both are attached to the same
    // model, and that is how calls on this one show up in the window.
    MacActionsPopoverState state;
    state.setModel(&model);
    EXPECT_TRUE(state.showsApproveAll());
    EXPECT_TRUE(shown(u"approveAllRow"_s));
    // The stored quote has no quotation marks; the popover adds the curly ones.
    EXPECT_EQ(text(u"pendingQuote0"_s), u"“call the bank tomorrow”"_s);
    EXPECT_FALSE(shown(u"pendingQuote1"_s)) << "no quote, no line";
    EXPECT_FALSE(shown(u"popoverError"_s));
    EXPECT_FALSE(shown(u"popoverDoneList"_s));
    render(u"actions-popover-waiting"_s);

    // Approve all: the button and every box's buttons wait.
    backend.gate = Gate();
    state.approveAll();
    EXPECT_TRUE(state.isApprovingAll());
    EXPECT_FALSE(findVisualItem(window, u"approveAll"_s)->isEnabled());
    EXPECT_FALSE(shown(u"approve0"_s)) << "busy rows show a spinner instead";
    // Set while the requests are still held and before the gate opens, so that they resume into
    // the failure.
    backend.failure = std::make_exception_ptr(TuvoActionsError::server(500));
    backend.gate->release();
    // The released requests finish in the event loop; before this call the drawn rows would still
    // be busy.
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.isApprovingAll());
    EXPECT_TRUE(shown(u"popoverError"_s));
    EXPECT_FALSE(text(u"popoverErrorText"_s).isEmpty());
    render(u"actions-popover-error"_s);
    // Clearing through this state removes the error from the drawn popover too, so the error text
    // is shared through the model.
    state.clearError();
    EXPECT_FALSE(shown(u"popoverError"_s));
}

TEST_F(MacActionsPopoverTest, doneLinesShowChangedSinceAndKeepMarkupAsText)
{
    // The first action carries markup in its title and names no task; the second points to the
    // stored task and is the one that will be changed.
    backend.actions = {done(1, "<b>Paid</b> the rent", false), done(2, "Call the bank")};
    runTask(model.controller().reload());
    // The backend refuses the undo as changed since. That puts the id into changedSinceIds, which
    // the rest of the test is built on.
    backend.undoAnswer = UndoOutcome::changed;
    model.undo(popoverId(2));
    QCoreApplication::processEvents();
    ASSERT_TRUE(model.controller().changedSinceIds().contains(popoverId(2)));
    ASSERT_NE(show(360), nullptr);

    MacActionsPopoverState state;
    state.setModel(&model);
    // Object names in the window end in the index of the row, so the test looks up which row is
    // the changed one instead of assuming an order.
    const QVariantList rows = state.doneRows();
    ASSERT_EQ(rows.size(), 2);
    int changedRow = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].toMap().value(u"changed"_s).toBool())
            changedRow = i;
    }
    ASSERT_GE(changedRow, 0);
    // With exactly two rows, subtracting from 1 gives the other one: 0 becomes 1 and 1 becomes 0.
    const int plainRow = 1 - changedRow;
    // The changed line trades its Undo for a hint and an Open button, while the plain line keeps
    // Undo and has no hint.
    EXPECT_TRUE(shown(u"changedHint%1"_s.arg(changedRow)));
    EXPECT_TRUE(shown(u"changedOpen%1"_s.arg(changedRow))) << "the store holds the task";
    EXPECT_FALSE(shown(u"doneUndo%1"_s.arg(changedRow)));
    EXPECT_TRUE(shown(u"doneUndo%1"_s.arg(plainRow)));
    EXPECT_FALSE(shown(u"changedHint%1"_s.arg(plainRow)));
    QQuickItem *markup = nullptr;
    for (int i = 0; i < rows.size(); ++i) {
        if (text(u"doneText%1"_s.arg(i)).contains(u"<b>"_s))
            markup = findVisualItem(window, u"doneText%1"_s.arg(i));
    }
    ASSERT_NE(markup, nullptr) << "the tags show as typed: " << text(u"doneText0"_s).toStdString() << " | "
                               << text(u"doneText1"_s).toStdString();
    // The text property returns the string as it was set, whatever the format, so finding the tags
    // in it is not enough. The format decides whether they are drawn as typed.
    EXPECT_EQ(markup->property("textFormat").toInt(), int(Qt::PlainText));
    render(u"actions-popover-done"_s);

    QString opened;
    QObject::connect(&state, &MacActionsPopoverState::openTaskRequested, [&](const QString &id) { opened = id; });
    // Opened by hand, so that the closing checked below is a real change.
    model.setIsPopoverOpen(true);
    state.openTask(rows[changedRow].toMap().value(u"taskId"_s).toString());
    EXPECT_EQ(opened, upperText(popoverTask));
    EXPECT_FALSE(model.isPopoverOpen()) << "the popover closes first";
}

TEST_F(MacActionsPopoverTest, largeTextPutsTheControlsUnderTheLine)
{
    MacActionsPopoverState state;
    state.setFontScale(1.2);
    EXPECT_FALSE(state.largeTypeLayout());
    // 23 / 17 is about 1.35 and already switches the layout, while 1.2 does not, so the limit lies
    // between them. Neither a model nor a window is needed for the choice.
    state.setFontScale(23.0 / 17.0);
    EXPECT_TRUE(state.largeTypeLayout());
}

} // namespace
} // namespace quorvel::test
