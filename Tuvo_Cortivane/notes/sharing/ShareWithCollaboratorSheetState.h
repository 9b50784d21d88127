#pragma once

#include "people/Collaborator.h"
#include "people/EntryCollaborator.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class CollaborationService;

// One presentation of the sheet that shares a note with the user's connections: the connections and the
// note's current people read side by side, shares with the chosen permission and removals, each row busy
// by the other user's id while its request runs. Failures show under the header until the next action.
class ShareWithCollaboratorSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString entryId READ entryIdText WRITE setEntryIdText NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(int permission READ permissionIndex WRITE setPermissionIndex NOTIFY changed)
    Q_PROPERTY(QStringList permissionLabels READ permissionLabels CONSTANT)
    Q_PROPERTY(bool hasConnections READ hasConnections NOTIFY changed)
    Q_PROPERTY(QVariantList people READ peopleRows NOTIFY changed)
    Q_PROPERTY(QVariantList sharedWith READ sharedWithRows NOTIFY changed)

public:
    explicit ShareWithCollaboratorSheetState(QObject *parent = nullptr);
    // No service: the shared one.
    explicit ShareWithCollaboratorSheetState(CollaborationService *service, QObject *parent = nullptr);

    QString entryIdText() const;
    void setEntryIdText(const QString &id);
    void setEntryId(QUuid id);

    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    SharePermission permission() const { return m_permission; }
    void setPermission(SharePermission permission);
    int permissionIndex() const;
    void setPermissionIndex(int index);
    static QStringList permissionLabels();
    const QList<EntryCollaborator> &currentCollabs() const { return m_currentCollabs; }
    const QSet<QUuid> &busyIds() const { return m_busyIds; }
    bool hasConnections() const;
    // The connections that have no access yet, in the service's order.
    QList<Collaborator> availableCollaborators() const;
    QVariantList peopleRows() const;
    QVariantList sharedWithRows() const;

    QCoro::Task<> load();
    QCoro::Task<> share(Collaborator person);
    QCoro::Task<> remove(EntryCollaborator person);
    // A new presentation: default permission, nothing busy, then both reads. Late answers of an
    // earlier presentation are dropped.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void end() { ++m_presentation; }
    // The other user's id as text; unknown or busy people are ignored.
    Q_INVOKABLE void share(const QString &userId);
    Q_INVOKABLE void remove(const QString &userId);

Q_SIGNALS:
    void changed();

protected:
    // What the sheet shares; a note unless a subclass shares something else.
    virtual QCoro::Task<QList<EntryCollaborator>> readCurrent(QUuid targetId);
    virtual QCoro::Task<> shareWith(QUuid targetId, QUuid userId, SharePermission permission);
    virtual QCoro::Task<> unshareFrom(QUuid targetId, QUuid userId);
    CollaborationService &service() const;

private:
    void setBusy(const QUuid &userId, bool busy);

    QPointer<CollaborationService> m_service;
    QUuid m_entryId;
    QList<EntryCollaborator> m_currentCollabs;
    SharePermission m_permission = SharePermission::readOnly;
    QSet<QUuid> m_busyIds;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    int m_presentation = 0;
};

} // namespace quorvel
