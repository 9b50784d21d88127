#pragma once

#include "support/Json.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

class BackendClient;

struct ServerFunctionReply
{
    int status = 0;
    QByteArray body;
};

// POSTs `body` to the server function `name`. An error status of the function is an answer the caller
// reads (refusals carry their code in the body); no reply, a relay failure or any other client error
// is thrown unchanged.
QCoro::Task<ServerFunctionReply> invokeForReply(BackendClient &client, QString name, Json body);

} // namespace quorvel
