/*
 * Turns a fresh list of notifications into the smallest row changes it can, so a view keeps its
 * delegates instead of being reset. setRows() first removes vanished ids, then walks the new list
 * from the top, inserting, moving or redrawing, and finally trims leftovers. data() answers from
 * the stored rows, and the time text is worked out at each call.
 */
#include "NotificationListModel.h"

#include "inbox/NotificationRoute.h"
#include "support/RelativeDateFormat.h"
#include "support/UuidText.h"

#include <QtCore/QLocale>
#include <QtCore/QSet>

namespace quorvel {

NotificationListModel::NotificationListModel(Now now, QObject *parent)
    : QAbstractListModel(parent)
    , m_now(std::move(now))
{
}

// Covers what is drawn and also the target ids, because a row's destination is read from the
// stored copy. A field left out here would stay stale in m_rows when it alone changed.
bool NotificationListModel::drawsAlike(const AppNotification &a, const AppNotification &b)
{
    return a.readAt == b.readAt && a.title == b.title && a.body == b.body && a.type == b.type
        && a.createdAt == b.createdAt && a.entryId == b.entryId && a.projectId == b.projectId
        && a.taskId == b.taskId;
}

qsizetype NotificationListModel::indexOfId(const QUuid &id, qsizetype from) const
{
    for (qsizetype i = from; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}

// For [A, B, C] becoming [C, A, D], B is removed, C moves from 1 to 0, A is already in place and D
// is inserted at 2.
void NotificationListModel::setRows(const QList<AppNotification> &rows)
{
    QSet<QUuid> wanted;
    for (const AppNotification &row : rows)
        wanted.insert(row.id);
    // Runs backwards so that a removal does not shift the rows still to be checked.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (!wanted.contains(m_rows.at(i).id)) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    for (qsizetype target = 0; target < rows.size(); ++target) {
        const AppNotification &row = rows.at(target);
        // Rows before `target` are already final, so the search starts there. A match is therefore
        // at or after the target, which makes every move an upward one, as the destination passed
        // to beginMoveRows() assumes.
        const qsizetype found = indexOfId(row.id, target);
        if (found < 0) {
            beginInsertRows({}, int(target), int(target));
            m_rows.insert(target, row);
            endInsertRows();
            continue;
        }
        if (found != target) {
            beginMoveRows({}, int(found), int(found), {}, int(target));
            m_rows.move(found, target);
            endMoveRows();
        }
        if (!drawsAlike(m_rows.at(target), row)) {
            m_rows[target] = row;
            const QModelIndex changed = index(int(target));
            Q_EMIT dataChanged(changed, changed);
        }
    }
    // A notification listed twice before and once now leaves its extra row behind the placed ones.
    if (m_rows.size() > rows.size()) {
        // For [A, A] becoming [A], the first A is placed and row 1 is removed here. The last row
        // given to beginRemoveRows() is inclusive, hence the minus one.
        beginRemoveRows({}, int(rows.size()), int(m_rows.size()) - 1);
        m_rows.remove(rows.size(), m_rows.size() - rows.size());
        endRemoveRows();
    }
}

int NotificationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const
{
    // A stale or foreign index gives an empty value instead of reading past the end of m_rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AppNotification &row = m_rows.at(index.row());
    switch (role) {
    case notificationIdRole:
        return upperText(row.id);
    case titleRole:
        return row.title;
    case bodyRole:
        return row.body.value_or(QString());
    case symbolRole:
        return symbolName(row.type);
    case isUnreadRole:
        return row.isUnread();
    case opensDestinationRole:
        return NotificationRoute::fromNotification(row).has_value();
    case createdAtTextRole:
        // Passing time emits no dataChanged, so the text moves on only when a view asks for it
        // again.
        return namedRelativeDate(row.createdAt, m_now(), QLocale().name());
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationListModel::roleNames() const
{
    return {
        {notificationIdRole, "notificationId"},
        {titleRole, "title"},
        {bodyRole, "body"},
        {symbolRole, "symbol"},
        {isUnreadRole, "isUnread"},
        {opensDestinationRole, "opensDestination"},
        {createdAtTextRole, "createdAtText"},
    };
}

} // namespace quorvel
