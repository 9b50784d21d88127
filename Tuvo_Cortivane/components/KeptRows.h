#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The model of a Repeater inside a layout over a list a state object reads again at each change: the rows
// stay while their number stays and only what they show changes; rows come and go at the end. A plain list
// as a Repeater's model has every row deleted and made again at each change, and Qt 6.4's layouts went on
// arranging a deleted row when that happened while the window was about to lay them out (the app ended).
// Each row's delegate gets `modelData` (the element) and `index`, as with a plain list.
//
//     Repeater { model: KeptRows { rows: state.items } delegate: RowLayout { required property var modelData } }
class KeptRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    QVariantList rows() const { return m_rows; }
    void setRows(const QVariantList &rows);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void rowsChanged();

private:
    QVariantList m_rows;
};

} // namespace quorvel
