/*
 * Feeds a flat list of note ids to a view and turns a replaced list into at most one removal
 * followed by one insertion.
 */
#include "NoteListRows.h"

#include "support/SharedEnds.h"

#include <algorithm>
#include <functional>

namespace quorvel {

int NoteListRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant NoteListRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != EntryIdRole)
        return {};
    return m_ids.at(index.row());
}

QHash<int, QByteArray> NoteListRows::roleNames() const
{
    return {{EntryIdRole, QByteArrayLiteral("entryId")}};
}

void NoteListRows::setIds(const QStringList &ids)
{
    // From [A, B, C] to [A, X, C], head and tail are 1, so row 1 goes and a new row 1 comes in.
    const auto [head, tail] = sharedEnds(m_ids, ids, std::equal_to<QString>());
    const qsizetype removed = m_ids.size() - head - tail;
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed) - 1);
        m_ids.remove(head, removed);
        endRemoveRows();
    }
    const qsizetype inserted = ids.size() - head - tail;
    if (inserted > 0) {
        beginInsertRows({}, int(head), int(head + inserted) - 1);
        // Blank slots are opened and filled before endInsertRows, so the view isn't told of rows
        // without ids.
        m_ids.insert(head, inserted, QString());
        std::copy(ids.cbegin() + head, ids.cbegin() + head + inserted, m_ids.begin() + head);
        endInsertRows();
    }
}

} // namespace quorvel
