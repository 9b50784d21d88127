#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqml.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

// The small sheet that invites someone to a task by e-mail and hands the task to them. It checks the
// address and runs the presenter's sending operation, one at a time; it makes no backend call itself.
class InviteToTaskSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString taskTitle READ taskTitle WRITE setTaskTitle NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(bool isSending READ isSending NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY changed)

public:
    // Sends the invitation to the trimmed address: none on success, else the failure to show.
    using Send = std::function<QCoro::Task<std::optional<QString>>(QString email)>;

    static inline const QString title = QStringLiteral("Invite and assign");
    static inline const QString emailPlaceholder = QStringLiteral("name@example.com");

    explicit InviteToTaskSheetState(QObject *parent = nullptr);

    // Contains "@" and "." and does not end with "." once trimmed; nothing else is checked.
    static bool isValidEmail(const QString &email);

    QString taskTitle() const { return m_taskTitle; }
    void setTaskTitle(const QString &title);
    void setOnSend(Send send) { m_onSend = std::move(send); }
    QString explanation() const;
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    bool isSending() const { return m_isSending; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool canSend() const { return isValidEmail(m_email) && !m_isSending; }
    QString sendTitle() const;

    // Return in the field and the Send button: nothing while the address is invalid or a send runs.
    Q_INVOKABLE void submit();
    QCoro::Task<> submitting();
    // "Cancel" and Escape.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    // Close the sheet (after Cancel or a successful send).
    void dismissRequested();

private:
    QString m_taskTitle;
    Send m_onSend;
    QString m_email;
    bool m_isSending = false;
    std::optional<QString> m_error;
};

} // namespace quorvel
