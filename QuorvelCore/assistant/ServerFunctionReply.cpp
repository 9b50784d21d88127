/*
 * Calls a server function and turns both a normal response and the function's own HTTP error into
 * the same status-and-body reply.
 */
#include "assistant/ServerFunctionReply.h"

#include "backend/BackendClient.h"
#include "backend/BackendError.h"
#include "backend/FunctionsClient.h"

#include <optional>

namespace quorvel {

QCoro::Task<ServerFunctionReply> invokeForReply(BackendClient &client, QString name, Json body)
{
    FunctionInvocation invocation;
    invocation.body = std::move(body);
    const FunctionsClient functions = client.functions();
    std::optional<ServerFunctionReply> reply;
    std::exception_ptr failure;
    try {
        const BackendResponse response = co_await functions.invoke(name, std::move(invocation));
        reply = ServerFunctionReply{response.status, response.body};
    } catch (...) {
        failure = std::current_exception();
    }
    // Rethrown only to sort by type: an exception that is not a BackendError matches no handler
    // here and leaves the coroutine.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const BackendError &error) {
            if (error.kind() != BackendErrorKind::functionsHttp)
                throw;
            reply = ServerFunctionReply{error.status(), error.body()};
        }
    }
    // Always filled here, since each path that sets no reply has thrown.
    co_return *reply;
}

} // namespace quorvel
