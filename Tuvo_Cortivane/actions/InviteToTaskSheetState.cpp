/*
 * One invitation attempt runs from the typed address to a dismissal or a shown error. submit()
 * starts the submitting() coroutine, which awaits the operation given to setOnSend() and folds a
 * returned or thrown failure into one error text. A single changed() signal serves all properties,
 * so the view reads them again together.
 */
#include "InviteToTaskSheetState.h"

#include "support/ErrorDescription.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>

namespace quorvel {

InviteToTaskSheetState::InviteToTaskSheetState(QObject *parent)
    : QObject(parent)
{
}

// The dot may stand anywhere but last: "a.b@c" passes, "a@b." does not.
bool InviteToTaskSheetState::isValidEmail(const QString &email)
{
    const QString trimmed = email.trimmed();
    return trimmed.contains(QLatin1Char('@')) && trimmed.contains(QLatin1Char('.')) &&
           !trimmed.endsWith(QLatin1Char('.'));
}

void InviteToTaskSheetState::setTaskTitle(const QString &title)
{
    m_taskTitle = title;
    Q_EMIT changed();
}

QString InviteToTaskSheetState::explanation() const
{
    return QStringLiteral("They'll get an email with the task \u201C") + m_taskTitle +
           QStringLiteral("\u201D. When they join Tuvo it's on their list.");
}

void InviteToTaskSheetState::setEmail(const QString &email)
{
    // An earlier send's error stays until the next send starts.
    m_email = email;
    Q_EMIT changed();
}

QString InviteToTaskSheetState::sendTitle() const
{
    return m_isSending ? QStringLiteral("Sending\u2026") : QStringLiteral("Send");
}

void InviteToTaskSheetState::submit()
{
    fireAndForget(submitting(), QStringLiteral("InviteToTaskSheet"));
}

QCoro::Task<> InviteToTaskSheetState::submitting()
{
    if (!isValidEmail(m_email) || m_isSending)
        co_return;
    // The sheet can be destroyed while the send is awaited; no member is touched afterwards before
    // this pointer is checked.
    QPointer<InviteToTaskSheetState> self = this;
    m_isSending = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<QString> failure;
    if (m_onSend) {
        try {
            QCoro::Task<std::optional<QString>> sent = m_onSend(m_email.trimmed());
            failure = co_await std::move(sent);
        } catch (...) {
            // An operation that throws instead of answering must not leave the sheet sending for ever.
            failure = failureDescription(std::current_exception());
        }
    } else {
        failure = QStringLiteral("Invitations can't be sent from here.");
    }
    if (!self)
        co_return;
    // Cleared on failure too, so the same address can be sent again.
    m_isSending = false;
    m_error = failure;
    Q_EMIT changed();
    if (!failure)
        Q_EMIT dismissRequested();
}

void InviteToTaskSheetState::cancel()
{
    Q_EMIT dismissRequested();
}

} // namespace quorvel
