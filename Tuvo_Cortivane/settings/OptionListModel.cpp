#include "OptionListModel.h"

namespace quorvel {

void OptionListModel::setOptions(QVariantList options)
{
    if (options == m_options)
        return;
    beginResetModel();
    m_options = std::move(options);
    endResetModel();
}

int OptionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_options.size());
}

QVariant OptionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_options.size())
        return {};
    const QVariantMap option = m_options.at(index.row()).toMap();
    switch (role) {
    case valueRole: return option.value(QStringLiteral("value"));
    case labelRole: return option.value(QStringLiteral("label"));
    default: return {};
    }
}

QHash<int, QByteArray> OptionListModel::roleNames() const
{
    return {{valueRole, "value"}, {labelRole, "label"}};
}

} // namespace quorvel
