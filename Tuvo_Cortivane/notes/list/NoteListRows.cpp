#include "NoteListRows.h"

#include <algorithm>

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
    qsizetype head = 0;
    const qsizetype shorter = std::min(m_ids.size(), ids.size());
    while (head < shorter && m_ids.at(head) == ids.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && m_ids.at(m_ids.size() - 1 - tail) == ids.at(ids.size() - 1 - tail))
        ++tail;
    const qsizetype removed = m_ids.size() - head - tail;
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed) - 1);
        m_ids.remove(head, removed);
        endRemoveRows();
    }
    const qsizetype inserted = ids.size() - head - tail;
    if (inserted > 0) {
        beginInsertRows({}, int(head), int(head + inserted) - 1);
        m_ids.insert(head, inserted, QString());
        std::copy(ids.cbegin() + head, ids.cbegin() + head + inserted, m_ids.begin() + head);
        endInsertRows();
    }
}

} // namespace quorvel
