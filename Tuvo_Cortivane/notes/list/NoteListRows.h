#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The notes list's rows for its list view: one role, the note's upper-case id. A new list is applied as the
// removal and insertion of the rows between the unchanged head and tail, never as a reset, so a page of
// older notes added at the end leaves the view where the user scrolled it, and the rows that stay keep
// their delegates.
class NoteListRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the notes page's state")

public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList &ids() const { return m_ids; }
    void setIds(const QStringList &ids);

private:
    QStringList m_ids;
};

} // namespace quorvel
