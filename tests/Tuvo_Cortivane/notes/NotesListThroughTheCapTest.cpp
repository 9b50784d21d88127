// The notes list of the real main window over a backend that answers at most 1,000 rows a request, as a hosted
// one does: an account longer than that is read to its end, and stays whole after the page is left and shown
// again (which reads every listed row once more).
#include "../mainwindow/MainWindowPages.h"

#include "EventWait.h"
#include "QmlHarness.h"

#include "ChatsViewState.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int accountNotes = 2500;

class NotesListThroughTheCapTest : public ::testing::Test
{
protected:
    ChatsViewState *listState() const
    {
        QQuickItem *view = pages.item(u"chatsView"_s);
        return view ? qobject_cast<ChatsViewState *>(view->property("viewState").value<QObject *>()) : nullptr;
    }

    // Presses End in the list until a press reads nothing more.
    void readToTheEndByKeys(QQuickWindow *window, ChatsViewModel *model)
    {
        pages.item(u"chatsList"_s)->forceActiveFocus(Qt::TabFocusReason);
        for (int press = 0; press < 2 * accountNotes / 50; ++press) {
            const qsizetype before = model->entries().size();
            QTest::keyClick(window, Qt::Key_End);
            waitUntil([&] { return !model->isLoadingMore() && !model->isLoading(); }, 10000);
            if (model->entries().size() == before && !model->isLoadingMore())
                break;
        }
    }

    static QString oldestNoteId() { return account_rows::rowId("5555", accountNotes).toUpper(); }

    std::unique_ptr<QmlHarness> harness = std::make_unique<QmlHarness>();
    MainWindowPages pages{accountNotes};
};

TEST_F(NotesListThroughTheCapTest, EveryNoteIsReachedByTheKeysAndFoundAfterThePageIsLeftAndShownAgain)
{
    QQuickWindow *window = pages.open(*harness);
    ASSERT_NE(window, nullptr);
    pages.show(u"chats"_s);
    ASSERT_NE(listState(), nullptr);
    readToTheEndByKeys(window, listState()->model());
    ASSERT_EQ(listState()->model()->entries().size(), accountNotes) << "the list reads on past each capped answer";
    EXPECT_FALSE(listState()->model()->hasMore());

    // Away and back: the list shows what it kept and reads all of it again.
    pages.show(u"dashboard"_s);
    pages.show(u"chats"_s);
    ChatsViewState *state = listState();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !state->model()->isLoading() && !state->model()->isLoadingMore(); }, 20000));
    EXPECT_EQ(state->model()->entries().size(), accountNotes) << "a refresh is not cut at the server's cap";
    const QList<JournalEntry> entries = state->model()->entries();
    QSet<QUuid> distinct;
    for (const JournalEntry &entry : entries)
        distinct.insert(entry.id);
    EXPECT_EQ(distinct.size(), accountNotes) << "no note listed twice";

    readToTheEndByKeys(window, state->model());
    EXPECT_EQ(state->selectedEntryIdText(), oldestNoteId()) << "End reaches the oldest note";
    EXPECT_EQ(state->visibleIds().value(state->visibleIds().size() - 1), oldestNoteId());

    // A word of the oldest note finds it.
    state->model()->setSearchText(u"notes 2500"_s);
    EXPECT_TRUE(waitUntil([&] { return state->visibleIds().contains(oldestNoteId()); }, 10000))
        << state->visibleIds().join(u' ').left(400).toStdString();
}

// Another device deletes notes the list holds while it reads on: the notes that move up into their places
// are read all the same, End reaches the oldest and a search finds them.
TEST_F(NotesListThroughTheCapTest, NotesDeletedElsewhereWhileTheListReadsOnLeaveEveryOtherNoteReachable)
{
    QQuickWindow *window = pages.open(*harness);
    ASSERT_NE(window, nullptr);
    pages.show(u"chats"_s);
    ChatsViewState *state = listState();
    ASSERT_NE(state, nullptr);
    ChatsViewModel *model = state->model();
    while (model->entries().size() < 150) {
        const qsizetype before = model->entries().size();
        model->requestLoadMore();
        ASSERT_TRUE(waitUntil([&] { return !model->isLoadingMore() && model->entries().size() > before; }, 10000));
    }
    ASSERT_EQ(model->entries().size(), 150);
    const QList<int> deleted{10, 60, 120, 149};
    for (const int n : deleted)
        pages.deleteNoteElsewhere(n);

    readToTheEndByKeys(window, model);
    QSet<QString> listed;
    for (const JournalEntry &entry : model->entries())
        listed.insert(entry.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(listed.size(), model->entries().size()) << "no note listed twice";
    QStringList unreachable;
    for (int n = 1; n <= accountNotes; ++n) {
        if (!deleted.contains(n) && !listed.contains(account_rows::rowId("5555", n).toUpper()))
            unreachable.append(QString::number(n));
    }
    EXPECT_TRUE(unreachable.isEmpty()) << unreachable.join(u", "_s).toStdString();
    EXPECT_EQ(state->selectedEntryIdText(), oldestNoteId()) << "End reaches the oldest note";

    // The notes that moved up into the deleted ones' places are found by a search.
    for (const int n : {151, 152, 153, 154}) {
        SCOPED_TRACE(n);
        const QString id = account_rows::rowId("5555", n).toUpper();
        model->setSearchText(u"meeting %1,"_s.arg(n));
        EXPECT_TRUE(waitUntil([&] { return state->visibleIds().contains(id); }, 10000))
            << state->visibleIds().join(u' ').left(400).toStdString();
    }
}

} // namespace
