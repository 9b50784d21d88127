#pragma once

#include "assistant/TuvoActionsBackend.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <exception>

namespace quorvel::test {

// Records every call and answers at once from its fields: `reply` for the function, `actions` for reads.
class RecordingTuvoActionsBackend final : public TuvoActionsBackend
{
public:
    QCoro::Task<TuvoActionHTTPResponse> send(TuvoActionRequest request) override
    {
        requests.append(request);
        if (failure)
            std::rethrow_exception(failure);
        // A copy: co_return of a member would move it out of the script.
        TuvoActionHTTPResponse answer = reply;
        co_return answer;
    }

    QCoro::Task<QList<TuvoAction>> fetchActions(QString entryId) override
    {
        reads.append(QStringLiteral("actions ") + entryId);
        QList<TuvoAction> rows = actions;
        co_return rows;
    }

    QCoro::Task<QList<TuvoAction>> fetchCompletedTaskActions(QString since) override
    {
        reads.append(QStringLiteral("completed since ") + since);
        QList<TuvoAction> rows = actions;
        co_return rows;
    }

    TuvoActionHTTPResponse reply{200, QByteArrayLiteral(R"({"ok":true})")};
    QList<TuvoAction> actions;
    std::exception_ptr failure;

    QList<TuvoActionRequest> requests;
    QStringList reads;
};

} // namespace quorvel::test
