#pragma once

#include "support/QuorvelError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace quorvel {

enum class BackendErrorKind {
    http,            // the server answered with an error status (database errors included)
    functionsHttp,   // a server function answered with a non-2xx status
    functionsRelay,  // the functions relay could not reach the function
    noSession,       // an auth call needs a session and there is none
    authCallback,    // a sign-in callback carried an error or no code
    realtime,        // a channel join was refused or timed out
    decoding,        // the reply was not what the call expects (not JSON, wrong shape, truncated)
    invalidRequest,  // refused before sending: bad path, bad name
    timeout,         // transport: no reply in time
    unreachable,     // transport: host not found, connection refused, TLS failure
    connectionLost,  // transport: the connection closed before the reply was complete
    cancelled,       // transport: the request was aborted by us
    noRowChanged,    // a write the server accepted changed no row (the row is gone or its policy refused)
};

// One error family for every backend call; keeps what the server said (status, database code, message,
// details, hint) and tells transport failures apart from server replies.
class BackendError : public KindedError<BackendErrorKind>
{
public:
    struct Reply
    {
        int status = 0;
        QString code;
        QString message;
        QString details;
        QString hint;
        QByteArray body;
    };

    BackendError(BackendErrorKind kind, QString message);
    BackendError(BackendErrorKind kind, Reply reply);

    // Error from an HTTP error reply: reads PostgREST/GoTrue/storage error bodies when they are JSON.
    static BackendError fromHttpReply(int status, const QByteArray &body);
    static BackendError functionsHttp(int status, QByteArray body);

    int status() const noexcept { return m_reply.status; }
    const QString &code() const noexcept { return m_reply.code; }
    const QString &message() const noexcept { return m_reply.message; }
    const QString &details() const noexcept { return m_reply.details; }
    const QString &hint() const noexcept { return m_reply.hint; }
    const QByteArray &body() const noexcept { return m_reply.body; }
    QString bodyText() const { return QString::fromUtf8(m_reply.body); }

    // True for failures of the connection itself, where no server reply was read.
    bool isTransport() const noexcept;

private:
    static QString describe(BackendErrorKind kind, const Reply &reply);

    Reply m_reply;
};

QString toString(BackendErrorKind kind);

} // namespace quorvel
