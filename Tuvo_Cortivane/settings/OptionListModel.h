#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The rows of an OptionPicker ([{value, label}]) as a list model, for a list too long to hand to QML whole: a
// picker over a QVariantList turns every item into a script object each time it reads the list, which for
// espeak-ng's 13,000 voices kept the window from answering as the picker opened.
class OptionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An option list belongs to the page that fills it")

public:
    enum Role { valueRole = Qt::UserRole + 1, labelRole };

    using QAbstractListModel::QAbstractListModel;

    // Each item a map with "value" and "label".
    void setOptions(QVariantList options);
    const QVariantList &options() const { return m_options; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QVariantList m_options;
};

} // namespace quorvel
