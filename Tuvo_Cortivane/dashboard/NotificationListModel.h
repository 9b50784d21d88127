#pragma once

#include "inbox/AppNotification.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace quorvel {

// The inbox rows as a list for the bell's popup. Rows are matched by id; a row whose read mark, title or
// body changed is redrawn in place (rows compare equal by id alone, so equality would never redraw it).
class NotificationListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The bell owns its inbox list.")

public:
    enum Role {
        // The row's id as upper-case UUID text.
        notificationIdRole = Qt::UserRole + 1,
        titleRole,
        // Empty when the row has none.
        bodyRole,
        symbolRole,
        isUnreadRole,
        // The row leads somewhere (a note, task, project, people page or focus brief).
        opensDestinationRole,
        // When it was created, relative to now at the time the row is drawn ("2 hours ago").
        createdAtTextRole,
    };
    Q_ENUM(Role)

    using Now = std::function<QDateTime()>;

    explicit NotificationListModel(Now now, QObject *parent = nullptr);

    void setRows(const QList<AppNotification> &rows);
    const QList<AppNotification> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    static bool drawsAlike(const AppNotification &a, const AppNotification &b);
    qsizetype indexOfId(const QUuid &id, qsizetype from) const;

    Now m_now;
    QList<AppNotification> m_rows;
};

} // namespace quorvel
