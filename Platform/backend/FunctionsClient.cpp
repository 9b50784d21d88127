/*
 * Calls one named server function through the backend client and hands back its 2xx reply.
 * invoke() checks the name, builds the request from the invocation's body variant and headers,
 * waits for the client, then sorts the reply: a relay failure first, then a status outside 200 to
 * 299, else the response itself. The client is held by QPointer, so a call begun after it is gone
 * ends as cancelled.
 */
#include "FunctionsClient.h"

#include "BackendClient.h"
#include "BackendError.h"

#include "support/Logger.h"

#include <nlohmann/json.hpp>

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

FunctionsClient::FunctionsClient(QPointer<BackendClient> client)
    : m_client(std::move(client))
{
}

bool FunctionsClient::isValidName(const QString &name)
{
    // The name is joined to the path unescaped, so "a/b", "a.b" and an empty name must fail here:
    // a slash would lead to another path.
    static const QRegularExpression pattern(u"^[A-Za-z0-9_-]+$"_s);
    return pattern.match(name).hasMatch();
}

QCoro::Task<BackendResponse> FunctionsClient::invoke(QString name, FunctionInvocation invocation) const
{
    if (!isValidName(name))
        throw BackendError(BackendErrorKind::invalidRequest, u"Invalid server function name"_s);
    QPointer<BackendClient> client = m_client;
    if (!client)
        throw BackendError(BackendErrorKind::cancelled, u"The backend client was closed"_s);

    BackendRequest request{.method = invocation.method, .path = u"/functions/v1/"_s + name};
    if (const Json *json = std::get_if<Json>(&invocation.body)) {
        request.setHeader("Content-Type", "application/json");
        request.body = dumpBackendJson(*json);
    } else if (const QByteArray *raw = std::get_if<QByteArray>(&invocation.body)) {
        request.setHeader("Content-Type", "application/octet-stream");
        request.body = *raw;
    }
    // Set after the default Content-Type above, which is how raw bytes get a type of their own.
    for (const auto &[header, value] : std::as_const(invocation.headers))
        request.setHeader(header, value);

    BackendResponse response = co_await client->perform(std::move(request));
    // The error's sentence is for a person; what the server said is kept here.
    const Logger log(u"BackendFunctions"_s);
    const auto logFailure = [&](const QString &what) {
        log.warning(u"⚠️"_s, u"[app ← backend] server function %1 %2 (status %3): %4"_s.arg(
                                 name, what, QString::number(response.status), Logger::content(QString::fromUtf8(response.body))));
    };
    // Tested before the status: a reply marked by the relay is a functionsRelay error whatever its
    // status, even 200.
    if (response.header("x-relay-error").value_or(QByteArray()) == "true") {
        logFailure(u"was not reached through the relay"_s);
        throw BackendError(BackendErrorKind::functionsRelay,
                           BackendError::Reply{.status = response.status,
                                               .message = u"Relay Error invoking the Edge Function"_s,
                                               .body = response.body});
    }
    if (response.status < 200 || response.status > 299) {
        logFailure(u"failed"_s);
        throw BackendError::functionsHttp(response.status, response.body);
    }
    co_return response;
}

} // namespace quorvel
