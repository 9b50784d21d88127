// The notes list's rows change row by row: a page added at the end is an insertion there, never a reset.
#include "NoteListRows.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// One change from a shown list to another, with the row ranges the model must announce. Insertion
// rows are counted in the list as it stands after the removal.
struct RowsCase
{
    const char *what;
    QStringList before;
    QStringList after;
    // (first, last) of the removal and of the insertion; -1 for none.
    int removedFirst, removedLast, insertedFirst, insertedLast;
};

TEST(NoteListRowsTest, ANewListIsTheRemovalAndInsertionBetweenItsUnchangedHeadAndTail)
{
    // In "a filter" the shared head is A, and the last ids D and X differ, so there is no shared
    // tail: rows 1 to 3 go, then D and X arrive as rows 1 and 2. D is removed and inserted again
    // although both lists hold it.
    const RowsCase cases[] = {
        {"a page of older notes", {u"A"_s, u"B"_s}, {u"A"_s, u"B"_s, u"C"_s, u"D"_s}, -1, -1, 2, 3},
        {"a new note on top", {u"A"_s, u"B"_s}, {u"N"_s, u"A"_s, u"B"_s}, -1, -1, 0, 0},
        {"a note deleted", {u"A"_s, u"B"_s, u"C"_s}, {u"A"_s, u"C"_s}, 1, 1, -1, -1},
        {"a filter", {u"A"_s, u"B"_s, u"C"_s, u"D"_s}, {u"A"_s, u"D"_s, u"X"_s}, 1, 3, 1, 2},
        {"the same list", {u"A"_s, u"B"_s}, {u"A"_s, u"B"_s}, -1, -1, -1, -1},
        {"emptied", {u"A"_s, u"B"_s}, {}, 0, 1, -1, -1},
    };
    for (const RowsCase &c : cases) {
        SCOPED_TRACE(c.what);
        NoteListRows rows;
        // The tester checks the model's signals and indexes at each change and ends the program at
        // the first inconsistency.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
        rows.setIds(c.before);
        // Spying starts after the first list is set, so only the second change is counted.
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
        rows.setIds(c.after);
        EXPECT_EQ(rows.ids(), c.after);
        EXPECT_EQ(reset.size(), 0);
        // An ASSERT, since first() below needs a recorded signal. Argument 0 is the parent; 1 and
        // 2 are the first and last row.
        ASSERT_EQ(removed.size(), c.removedFirst < 0 ? 0 : 1);
        if (c.removedFirst >= 0) {
            EXPECT_EQ(removed.first().at(1).toInt(), c.removedFirst);
            EXPECT_EQ(removed.first().at(2).toInt(), c.removedLast);
        }
        ASSERT_EQ(inserted.size(), c.insertedFirst < 0 ? 0 : 1);
        if (c.insertedFirst >= 0) {
            EXPECT_EQ(inserted.first().at(1).toInt(), c.insertedFirst);
            EXPECT_EQ(inserted.first().at(2).toInt(), c.insertedLast);
        }
        for (int row = 0; row < rows.rowCount(); ++row)
            EXPECT_EQ(rows.data(rows.index(row), NoteListRows::EntryIdRole).toString(), c.after.at(row));
    }
}

} // namespace
} // namespace quorvel::test
