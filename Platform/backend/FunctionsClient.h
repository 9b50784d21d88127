#pragma once

#include "BackendJson.h"
#include "BackendRequest.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <variant>

namespace quorvel {

class BackendClient;

struct FunctionInvocation
{
    QByteArray method = QByteArrayLiteral("POST");
    // JSON is sent as application/json; raw bytes go as they are with the Content-Type of `headers`.
    std::variant<std::monostate, Json, QByteArray> body;
    HeaderList headers;
};

// Server functions under /functions/v1/<name>. A non-2xx reply throws BackendError(functionsHttp).
class FunctionsClient
{
public:
    explicit FunctionsClient(QPointer<BackendClient> client);

    QCoro::Task<BackendResponse> invoke(QString name, FunctionInvocation invocation = {}) const;

    static bool isValidName(const QString &name);

private:
    QPointer<BackendClient> m_client;
};

} // namespace quorvel
