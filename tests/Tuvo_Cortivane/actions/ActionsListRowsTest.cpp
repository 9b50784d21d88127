/*
 * Checks that ActionsListModel, given a new list of rows, ends up holding exactly that list and
 * announces the change correctly. Rows are written as short strings, turned into ActionsListRow
 * values for the model and back into strings for comparison. Beside the model, a mirror rebuilds
 * the list from the signals alone, and Qt's model tester logs broken rules, which a message
 * handler counts. The changes run one after another on the same model, so each starts from the
 * rows the one before it left.
 */
#include "ActionsListRows.h"

#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtTest/QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// "#today" is a group's heading, "today/A" task A in that group.
QList<ActionsListRow> actionsRows(const QStringList &lines)
{
    QList<ActionsListRow> rows;
    for (const QString &item : lines) {
        ActionsListRow row;
        if (item.startsWith(u'#')) {
            row.kind = ActionsListRow::Kind::groupHeading;
            row.bucket = item.mid(1);
            row.label = row.bucket;
        } else {
            row.kind = ActionsListRow::Kind::task;
            // "today/A" splits into the bucket "today" and the task "A". The same task may stand
            // in two buckets, so the id alone does not identify a row.
            row.bucket = item.section(u'/', 0, 0);
            row.taskId = item.section(u'/', 1);
            row.inCard = true;
        }
        rows.append(row);
    }
    return rows;
}

// The reverse of actionsRows, so that rows can be compared as text.
QString actionsLineOf(const ActionsListRow &row)
{
    return row.kind == ActionsListRow::Kind::groupHeading ? u'#' + row.bucket : row.bucket + u'/' + row.taskId;
}

// Follows the model by its signals alone, as a view does, and counts what the model tester objects to.
class ActionsRowsMirror : public QObject
{
public:
    // Starts empty and does not read the model here, so it has to be connected before the model
    // gets its first rows.
    explicit ActionsRowsMirror(ActionsListModel &model)
        : m_model(model)
    {
        // The text is read from the model while the signal is being handled. It is right only if
        // the model already holds the inserted rows at these positions when it emits the signal.
        connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row)
                m_rows.insert(row, lineAt(row));
        });
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
            m_rows.remove(first, last - first + 1);
        });
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int start, int end, const QModelIndex &, int destination) {
                    const QStringList moved = m_rows.mid(start, end - start + 1);
                    m_rows.remove(start, end - start + 1);
                    // Qt gives the destination in the numbering from before the move. Moving rows
                    // 0 to 1 of A B C D to destination 4 first leaves C D, so the insertion point
                    // is 4 - 2 = 2 and the result is C D A B. A move upwards needs no correction.
                    const int at = destination > end ? destination - int(moved.size()) : destination;
                    for (int i = 0; i < moved.size(); ++i)
                        m_rows.insert(at + i, moved.at(i));
                });
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                        m_rows[row] = lineAt(row);
                });
        connect(&model, &QAbstractItemModel::modelReset, this, [this] {
            m_rows.clear();
            for (int row = 0; row < m_model.rowCount(); ++row)
                m_rows.append(lineAt(row));
        });
    }

    const QStringList &rows() const { return m_rows; }

private:
    // Goes through data() and its roles, as a view does, so a wrong role shows up in the mirror
    // even when the model's own rows are right.
    QString lineAt(int row) const
    {
        const QModelIndex index = m_model.index(row);
        const QString bucket = m_model.data(index, ActionsListModel::BucketRole).toString();
        return m_model.data(index, ActionsListModel::KindRole).toString() == u"group"_s
                   ? u'#' + bucket
                   : bucket + u'/' + m_model.data(index, ActionsListModel::TaskIdRole).toString();
    }

    ActionsListModel &m_model;
    QStringList m_rows;
};

// A message handler is a plain function without an object of its own, so its counter and the
// handler it replaced are kept at namespace level.
int modelTesterComplaints = 0;
QtMessageHandler actionsRowsPreviousHandler = nullptr;

// Counts only messages in the model tester's category. Each message, counted or not, is passed on
// to the earlier handler if there is one, so no output is lost.
void countModelTesterComplaints(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "qt.modeltest")
        ++modelTesterComplaints;
    if (actionsRowsPreviousHandler)
        actionsRowsPreviousHandler(type, context, message);
}

class ActionsListRowsTest : public ::testing::Test
{
protected:
    ActionsListRowsTest()
    {
        // The counter outlives a single test, so it is cleared for each one.
        modelTesterComplaints = 0;
        actionsRowsPreviousHandler = qInstallMessageHandler(countModelTesterComplaints);
    }
    ~ActionsListRowsTest() override { qInstallMessageHandler(actionsRowsPreviousHandler); }

    // Applies the rows and checks that the model, and a view following its signals, hold exactly them.
    void apply(const QStringList &lines, const std::string &label)
    {
        model.setRows(actionsRows(lines));
        QStringList held;
        for (const ActionsListRow &row : model.rows())
            held.append(actionsLineOf(row));
        EXPECT_EQ(held, lines) << label;
        EXPECT_EQ(mirror.rows(), lines) << label << ": a view following the signals";
        EXPECT_EQ(modelTesterComplaints, 0) << label;
        // A task listed once is found at its row.
        QHash<QString, int> listings;
        for (const QString &item : lines)
            if (!item.startsWith(u'#'))
                ++listings[item.section(u'/', 1)];
        // A task listed more than once has no single right row, so only those listed once are
        // looked up. The count goes by task id across buckets: today/A and later/A together make
        // two.
        for (qsizetype at = 0; at < lines.size(); ++at) {
            const QString task = lines.at(at).section(u'/', 1);
            if (!lines.at(at).startsWith(u'#') && listings.value(task) == 1)
                EXPECT_EQ(model.rowOfTask(task), int(at)) << label;
        }
    }

    // The tester and the mirror both follow the model, so it is declared first and destroyed last.
    // In Warning mode the tester logs a broken rule and does not end the program, which lets the
    // handler count it.
    ActionsListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
    ActionsRowsMirror mirror{model};
};

// Gives the heading and then the tasks; for a count of 100, reversed, they run from T99 down to
// T0.
QStringList manyTasks(int count, bool reversed)
{
    QStringList lines{u"#later"_s};
    for (int i = 0; i < count; ++i)
        lines.append(u"later/T%1"_s.arg(reversed ? count - 1 - i : i));
    return lines;
}

// Whatever the source sends (a task twice, removals and moves in one change, more moves than are worth
// making one by one) the rows become exactly those sent.
TEST_F(ActionsListRowsTest, EveryChangeEndsWithExactlyTheRowsSent)
{
    // Reversed, row 1 is T99 and row 99 is T1. Inserting T5 at 10 moves T51 from row 49 to row 50,
    // where it is removed, and T99 is added again at the end. T5 and T99 now occur twice, T51 is
    // missing, and 102 rows remain.
    QStringList hundredWithRepeats = manyTasks(100, true);
    hundredWithRepeats.insert(10, u"later/T5"_s);
    hundredWithRepeats.removeAt(50);
    hundredWithRepeats.append(u"later/T99"_s);
    // The order matters, because each list is applied on top of the one before it: "back in order"
    // has to undo the reversal, the repeats and the removal together.
    const struct
    {
        const char *name;
        QStringList rows;
    } changes[] = {
        {"first rows", {u"#today"_s, u"today/A"_s, u"today/B"_s, u"today/C"_s}},
        {"a task sent twice", {u"#today"_s, u"today/A"_s, u"today/B"_s, u"today/C"_s, u"today/A"_s}},
        {"repeats moved, one removed",
         {u"#today"_s, u"today/C"_s, u"today/A"_s, u"today/C"_s, u"today/A"_s, u"today/C"_s}},
        {"the repeats go, a group comes before", {u"#later"_s, u"later/D"_s, u"#today"_s, u"today/A"_s, u"today/C"_s}},
        {"groups swap with a task in both", {u"#today"_s, u"today/A"_s, u"#later"_s, u"later/D"_s, u"later/A"_s}},
        {"a heading sent twice", {u"#today"_s, u"#today"_s, u"today/A"_s, u"#later"_s}},
        {"nothing", {}},
        {"a hundred tasks", manyTasks(100, false)},
        {"reversed, with repeats and a removal", hundredWithRepeats},
        {"back in order", manyTasks(100, false)},
        {"one left", {u"#today"_s, u"today/A"_s}},
    };
    for (const auto &change : changes)
        apply(change.rows, change.name);
}

// Random changes over a few tasks, repeats included: each ends with exactly the rows sent.
TEST_F(ActionsListRowsTest, RandomChangesWithRepeatsStayWithinTheLists)
{
    // The fixed seed gives the same lists on each run, so a failing round can be repeated.
    QRandomGenerator random(178);
    const QStringList pool{u"#today"_s, u"today/A"_s, u"today/B"_s, u"today/C"_s, u"#later"_s,
                           u"later/A"_s, u"later/D"_s, u"later/E"_s, u"#done"_s, u"done/F"_s};
    for (int round = 0; round < 400; ++round) {
        QStringList lines;
        // Gives 0 to 11 lines, so empty lists occur too. Lines are drawn independently from the
        // pool, so a task may come before its heading or without one.
        const int length = int(random.bounded(12));
        for (int i = 0; i < length; ++i)
            lines.append(pool.at(int(random.bounded(qint64(pool.size())))));
        apply(lines, "round " + std::to_string(round));
        // After a failure the model or the mirror may be out of step, and later rounds would only
        // repeat the same fault.
        if (HasFailure())
            break;
    }
}

} // namespace
} // namespace quorvel::test
