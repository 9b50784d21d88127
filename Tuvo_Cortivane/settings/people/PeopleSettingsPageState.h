#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class Clock;
class CollaborationService;
class PeopleSearchSectionState;

// The People settings page over the collaboration service: requests received and sent, the user's
// people, the "Add someone" section, and one success and one failure line. A row's buttons wait while
// that row's action runs.
class PeopleSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PeopleSearchSectionState *search READ search CONSTANT)
    // [{id, title, caption, initials, busy}] in the service's order.
    Q_PROPERTY(QVariantList requests READ requests NOTIFY listsChanged)
    Q_PROPERTY(QVariantList sent READ sent NOTIFY listsChanged)
    Q_PROPERTY(QVariantList people READ people NOTIFY listsChanged)
    // Empty when there is none.
    Q_PROPERTY(QString status READ status NOTIFY messagesChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY messagesChanged)
    // The sentence of a failed load of the lists, empty for none; the lists shown stay under it.
    Q_PROPERTY(QString loadError READ loadError NOTIFY listsChanged)

public:
    // Over the shared collaboration service and the system clock.
    explicit PeopleSettingsPageState(QObject *parent = nullptr);
    PeopleSettingsPageState(CollaborationService &collaboration, Clock &clock, QObject *parent = nullptr);
    ~PeopleSettingsPageState() override;

    PeopleSearchSectionState *search() const { return m_search; }
    QVariantList requests() const;
    QVariantList sent() const;
    QVariantList people() const;
    QString status() const { return m_status.value_or(QString()); }
    QString errorText() const { return m_errorText.value_or(QString()); }

    // The page came on screen: everything is loaded again.
    Q_INVOKABLE void appear();
    // Loads the lists again after a failed load.
    Q_INVOKABLE void retryLoad() { appear(); }
    QString loadError() const;
    // By the row's id: a received request, a sent one, a connection.
    Q_INVOKABLE void accept(const QString &invitationId);
    Q_INVOKABLE void decline(const QString &invitationId);
    Q_INVOKABLE void cancelRequest(const QString &invitationId);
    Q_INVOKABLE void remove(const QString &connectionId);

Q_SIGNALS:
    void listsChanged();
    void messagesChanged();

private:
    // One row action: clears the messages, runs `change` then `reload`, and sets `status` (when not
    // empty) or the failure's sentence. Parameters by value: the coroutine outlives the call.
    QCoro::Task<> runAction(QPointer<PeopleSettingsPageState> self, QUuid rowId,
                            std::function<QCoro::Task<>(CollaborationService &)> change,
                            std::function<QCoro::Task<>(CollaborationService &)> reload, QString status);
    void start(const QUuid &rowId, std::function<QCoro::Task<>(CollaborationService &)> change,
               std::function<QCoro::Task<>(CollaborationService &)> reload, QString status);
    void clearMessages();
    void setStatus(const QString &status);
    void setErrorText(const QString &errorText);

    QPointer<CollaborationService> m_collaboration;
    PeopleSearchSectionState *m_search = nullptr;
    std::optional<QString> m_status;
    std::optional<QString> m_errorText;
    QSet<QUuid> m_busyRowIds;
};

} // namespace quorvel
