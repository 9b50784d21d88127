/*
 * Serves a flat list of headings, tasks and notes to QML and turns a whole new list into model
 * signals, so that rows present before and after can keep their delegates. setRows compares the
 * two lists by key: it removes, moves, inserts and then reports changed roles, in that order,
 * since the later steps rely on the positions the earlier ones left. Where too many moves would be
 * needed, replaceMiddle swaps the differing middle instead. m_rows is the list the views see, and
 * m_taskRows, which maps task ids to its rows, is rebuilt at the end.
 */
#include "ActionsListRows.h"

#include "support/SharedEnds.h"

#include <QtCore/QSet>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel {

// Identity for the diff. It leaves out label, count and flags, so a change in those keeps the row
// and ends as dataChanged. The bucket is part of a task's key: "today:A1" turning into "later:A1"
// is one row removed and another inserted.
QString ActionsListRow::key() const
{
    switch (kind) {
    case Kind::groupHeading: return u"heading:"_s + bucket;
    case Kind::task: return bucket + u':' + taskId;
    case Kind::doneHeading: return u"doneHeading"_s;
    case Kind::undoNote: return u"undoNote"_s;
    case Kind::completedHeading: return u"completedHeading"_s;
    }
    return {};
}

QString ActionsListModel::toString(ActionsListRow::Kind kind)
{
    switch (kind) {
    case ActionsListRow::Kind::groupHeading: return u"group"_s;
    case ActionsListRow::Kind::task: return u"task"_s;
    case ActionsListRow::Kind::doneHeading: return u"done"_s;
    case ActionsListRow::Kind::undoNote: return u"undoNote"_s;
    case ActionsListRow::Kind::completedHeading: return u"completed"_s;
    }
    return {};
}

int ActionsListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent gives none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ActionsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const ActionsListRow &row = m_rows.at(index.row());
    switch (role) {
    case KindRole: return toString(row.kind);
    case TaskIdRole: return row.taskId;
    case BucketRole: return row.bucket;
    case LabelRole: return row.label;
    case CountRole: return row.count;
    case CanUndoRole: return row.canUndo;
    case DropTargetRole: return row.dropTarget;
    case InCardRole: return row.inCard;
    case FirstInCardRole: return row.firstInCard;
    case LastInCardRole: return row.lastInCard;
    case ExpandedRole: return row.expanded;
    case CompletedRole: return row.completed;
    case OnActionsRole: return row.onActions;
    default: return {};
    }
}

QHash<int, QByteArray> ActionsListModel::roleNames() const
{
    return {{KindRole, "kind"},
            {TaskIdRole, "taskId"},
            {BucketRole, "bucket"},
            {LabelRole, "label"},
            {CountRole, "count"},
            {CanUndoRole, "canUndo"},
            {DropTargetRole, "dropTarget"},
            {InCardRole, "inCard"},
            {FirstInCardRole, "firstInCard"},
            {LastInCardRole, "lastInCard"},
            {ExpandedRole, "expanded"},
            {CompletedRole, "completed"},
            {OnActionsRole, "onActions"}};
}

int ActionsListModel::rowOfTask(const QString &taskId) const
{
    return m_taskRows.value(taskId.toUpper(), -1);
}

bool ActionsListModel::isTaskRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).kind == ActionsListRow::Kind::task;
}

namespace {

// The rows' keys, each once: a key that comes again is told apart by how often it came before, so the
// diff below works on two lists of distinct keys whatever the rows repeat.
QStringList distinctKeys(const QList<ActionsListRow> &rows)
{
    QStringList keys;
    keys.reserve(rows.size());
    QHash<QString, int> seen;
    for (const ActionsListRow &row : rows) {
        QString key = row.key();
        // Three rows with the key "undoNote" become "undoNote", "undoNote#1" and "undoNote#2".
        const int before = seen[key]++;
        if (before > 0)
            key += u'#' + QString::number(before);
        keys.append(std::move(key));
    }
    return keys;
}

} // namespace

void ActionsListModel::setRows(QList<ActionsListRow> rows)
{
    if (rows == m_rows)
        return;
    QStringList keys = distinctKeys(m_rows);
    const QStringList newKeys = distinctKeys(rows);
    // From here on keys is edited together with m_rows, while this set remembers the keys from
    // before.
    const QSet<QString> wereThere(keys.cbegin(), keys.cend());
    const QSet<QString> stayThere(newKeys.cbegin(), newKeys.cend());

    // The rows that went, in runs from the end.
    for (qsizetype end = m_rows.size(); end > 0;) {
        if (stayThere.contains(keys.at(end - 1))) {
            --end;
            continue;
        }
        // Working from the end keeps the lower indexes valid after a removal.
        qsizetype first = end - 1;
        while (first > 0 && !stayThere.contains(keys.at(first - 1)))
            --first;
        beginRemoveRows({}, int(first), int(end) - 1);
        m_rows.remove(first, end - first);
        keys.remove(first, end - first);
        endRemoveRows();
        end = first;
    }

    // The rows that stay, into their new order: a moved row keeps its delegate (and the keyboard focus).
    QStringList order;
    for (const QString &key : std::as_const(newKeys))
        if (wereThere.contains(key))
            order.append(key);
    bool placed = true;
    int moves = 0;
    for (qsizetype at = 0; at < order.size(); ++at) {
        if (keys.at(at) == order.at(at))
            continue;
        if (++moves > maximumMoves) {
            placed = false;
            break;
        }
        // By now keys and order hold the same distinct keys and agree before at, so both searches
        // find their key further on.
        const qsizetype wanted = keys.indexOf(order.at(at), at + 1);
        const qsizetype belongs = order.indexOf(keys.at(at), at + 1);
        if (wanted - at <= belongs - at) {
            beginMoveRows({}, int(wanted), int(wanted), {}, int(at));
            m_rows.move(wanted, at);
            keys.move(wanted, at);
        } else {
            // Qt counts the destination as it was before the move, as the row to land in front of:
            // taking row 0 down to 2 is announced with 3.
            beginMoveRows({}, int(at), int(at), {}, int(belongs) + 1);
            m_rows.move(at, belongs);
            keys.move(at, belongs);
            // Another row has slid into this place, so it is examined again.
            --at;
        }
        endMoveRows();
    }

    if (!placed) {
        // Too much moved for moves to be worth it: the rows between what stayed in place are replaced.
        replaceMiddle(keys, newKeys, rows);
    } else {
        // The rows that came, in runs.
        for (qsizetype at = 0; at < rows.size();) {
            if (wereThere.contains(newKeys.at(at))) {
                ++at;
                continue;
            }
            qsizetype end = at + 1;
            while (end < rows.size() && !wereThere.contains(newKeys.at(end)))
                ++end;
            beginInsertRows({}, int(at), int(end) - 1);
            // Rows before at already stand in their final places, so an index in the new list is
            // also the index here. Blank rows open the gap and are filled before endInsertRows
            // lets the views read them.
            m_rows.insert(at, end - at, ActionsListRow{});
            std::copy(rows.cbegin() + at, rows.cbegin() + end, m_rows.begin() + at);
            endInsertRows();
            at = end;
        }
    }

    // Every row now has its place; those whose roles changed say so, in runs.
    for (qsizetype at = 0; at < rows.size();) {
        // Rows that stayed still carry their old roles; inserted ones are equal already and cause
        // no signal.
        if (m_rows.at(at) == rows.at(at)) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < rows.size() && !(m_rows.at(end) == rows.at(end))) {
            m_rows[end] = rows.at(end);
            ++end;
        }
        Q_EMIT dataChanged(index(int(at)), index(int(end) - 1));
        at = end;
    }
    reindex();
}

void ActionsListModel::replaceMiddle(const QStringList &oldKeys, const QStringList &newKeys,
                                     const QList<ActionsListRow> &rows)
{
    // The old keys passed in already reflect the removals and the moves made so far, so they line
    // up with m_rows. With six rows held, five wanted and one shared at each end, rows 1 to 4 go
    // and three come in at row 1.
    const auto [head, tail] = sharedEnds(oldKeys, newKeys, std::equal_to<QString>());
    const qsizetype removed = m_rows.size() - head - tail;
    // An empty range is skipped, since Qt's begin calls need a last row that is not before the
    // first.
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed) - 1);
        m_rows.remove(head, removed);
        endRemoveRows();
    }
    const qsizetype inserted = rows.size() - head - tail;
    if (inserted > 0) {
        beginInsertRows({}, int(head), int(head + inserted) - 1);
        m_rows.insert(head, inserted, ActionsListRow{});
        std::copy(rows.cbegin() + head, rows.cbegin() + head + inserted, m_rows.begin() + head);
        endInsertRows();
    }
}

void ActionsListModel::reindex()
{
    m_taskRows.clear();
    m_taskRows.reserve(m_rows.size());
    // A task id found in more than one row keeps the last of them, as insert replaces the earlier
    // value.
    for (qsizetype at = 0; at < m_rows.size(); ++at)
        if (m_rows.at(at).kind == ActionsListRow::Kind::task)
            m_taskRows.insert(m_rows.at(at).taskId, int(at));
}

} // namespace quorvel
