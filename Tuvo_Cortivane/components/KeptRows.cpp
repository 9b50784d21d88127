/*
 * Compares the new list with the held one position by position, so a change of length is made at
 * the end and the rows before it are rewritten in place. Going from a, b, c to b, c removes row 2
 * and then reports rows 0 and 1 as changed.
 */
#include "KeptRows.h"

#include <algorithm>

namespace quorvel {

namespace {
constexpr int modelDataRole = Qt::UserRole + 1;
} // namespace

void KeptRows::setRows(const QVariantList &rows)
{
    if (rows == m_rows)
        return;
    const qsizetype kept = std::min(rows.size(), m_rows.size());
    if (rows.size() < m_rows.size()) {
        beginRemoveRows(QModelIndex(), int(kept), int(m_rows.size() - 1));
        m_rows.resize(kept);
        endRemoveRows();
    }
    // Rows that stay take their new element in place; only those that differ are told.
    qsizetype firstChanged = -1;
    qsizetype lastChanged = -1;
    for (qsizetype at = 0; at < kept; ++at) {
        if (m_rows.at(at) != rows.at(at)) {
            m_rows[at] = rows.at(at);
            firstChanged = firstChanged < 0 ? at : firstChanged;
            lastChanged = at;
        }
    }
    // One range runs from the first difference to the last: with rows 1 and 4 changed, rows 2 and
    // 3 are told too.
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(int(firstChanged)), index(int(lastChanged)), {modelDataRole});
    if (rows.size() > m_rows.size()) {
        beginInsertRows(QModelIndex(), int(kept), int(rows.size() - 1));
        m_rows.append(rows.mid(kept));
        endInsertRows();
    }
    // Also the notify signal of count, so it waits until the insertion or removal is finished.
    Q_EMIT rowsChanged();
}

int KeptRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeptRows::data(const QModelIndex &index, int role) const
{
    if (role != modelDataRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> KeptRows::roleNames() const
{
    return {{modelDataRole, QByteArrayLiteral("modelData")}};
}

} // namespace quorvel
