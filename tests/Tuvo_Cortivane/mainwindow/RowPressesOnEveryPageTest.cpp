// Every list of rows on every page of the main window, as the loaded window holds them: a press on one of its rows
// is read by the app's press keeper as a press on that list's row, so none of them takes a press meant for the
// row that stood there a moment before.
#include "../components/RowDoubleClicks.h"
#include "MainWindowPages.h"

#include "ManualClock.h"
#include "QmlHarness.h"

#include "RowPressGuard.h"
#include "support/UuidText.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtTest/QTest>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

TEST(RowPressesOnEveryPageTest, APressOnEveryListsRowIsReadAsAPressOnThatRow)
{
    QmlHarness harness;
    MainWindowPages pages;
    QQuickWindow *window = pages.open(harness);
    ASSERT_NE(window, nullptr);
    RowPressGuard guard(*qGuiApp, pages.clock());
    QStringList unread;
    QStringList read;
    for (const QString &view : pages.views()) {
        pages.show(view);
        settleWithFrame(*window);
        for (const RowList &list : rowListsIn(*window)) {
            QQuickItem *taker = list.firstRowTaker(*window);
            if (!taker)
                continue;
            const QPointF at = taker->mapToScene(QPointF(taker->width() / 2, taker->height() / 2));
            // A row under another control (a scroll bar at the window's edge) takes no press there.
            QQuickItem *pressed = RowPressGuard::pressTakerAt(*window, at);
            bool reached = false;
            for (QQuickItem *up = pressed; up && !reached; up = up->parentItem())
                reached = up == taker || up == list.list.data();
            if (!reached)
                continue;
            bool found = false;
            for (const QVariant &row : RowPressGuard::rowsAt(*window, at))
                found = found || row.toList().value(0).value<quintptr>() == quintptr(list.list.data());
            (found ? read : unread).append(view + u": "_s + list.where);
        }
    }
    EXPECT_TRUE(unread.isEmpty()) << unread.join(u'\n').toStdString();
    // The pages' lists were there to be pressed: the notes, the tasks, the media, the dictations and more.
    EXPECT_GE(read.size(), 8) << read.join(u'\n').toStdString();
}

// What the account's stores hold of each task and note, and how often the backend was asked to write each row.
QMap<QString, QString> accountRecords(const MainWindowPages &pages)
{
    QMap<QString, QString> held;
    for (const JournalTask &task : pages.tasks().tasks)
        held.insert(u"task "_s + upperText(task.id), task.title + (task.isCompleted ? u" done"_s : u" open"_s));
    for (const JournalEntry &entry : pages.entries().entries) {
        held.insert(u"note "_s + upperText(entry.id), entry.title.value_or(QString()));
        for (const JournalTask &task : entry.generatedTasks)
            held.insert(u"to-do "_s + upperText(task.id), task.title + (task.isCompleted ? u" done"_s : u" open"_s));
    }
    for (const JournalTask &task : pages.entries().tasks)
        held.insert(u"note's task "_s + upperText(task.id), task.title + (task.isCompleted ? u" done"_s : u" open"_s));
    QMap<QString, int> writes;
    for (const RecordedRequest &request : pages.backend().requests())
        if (request.method != "GET" && request.method != "HEAD")
            for (const QString &id : request.idsNamed())
                ++writes[u"row "_s + id.toUpper()];
    for (auto written = writes.cbegin(); written != writes.cend(); ++written)
        held.insert(written.key(), u"written"_s);
    return held;
}

// On every page, each list whose rows act at once: its first such row double clicked 150 ms apart changes one
// record, as the user meant.
TEST(RowPressesOnEveryPageTest, ADoubleClickOnTheFirstRowsActionOfEveryListChangesOneRecord)
{
    QmlHarness harness;
    MainWindowPages pages;
    QQuickWindow *window = pages.open(harness);
    ASSERT_NE(window, nullptr);
    RowPressGuard guard(*qGuiApp, pages.clock());
    const std::chrono::milliseconds interval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    QStringList acted;
    for (const QString &view : pages.views()) {
        pages.show(view);
        settleWithFrame(*window);
        for (const RowList &list : rowListsIn(*window)) {
            QQuickItem *action = list.firstRowAction(*window);
            if (!action)
                continue;
            const QString where = view + u": "_s + list.where + u", "_s + action->objectName();
            const QMap<QString, QString> before = accountRecords(pages);
            doubleClick(*window, *action, pages.clock(), std::chrono::milliseconds(150));
            EXPECT_EQ(changedBetween(before, accountRecords(pages)), 1) << where.toStdString();
            acted.append(where);
            pages.clock().advance(interval);
            // A sheet or menu the action opened goes, as Escape takes it away.
            QTest::keyClick(window, Qt::Key_Escape);
            settleWithFrame(*window);
        }
    }
    EXPECT_FALSE(acted.isEmpty()) << acted.join(u'\n').toStdString();
}

} // namespace
} // namespace quorvel::test
