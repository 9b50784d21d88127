/*
 * Moves the awaiting coroutine onto the thread that owns the service, and returns without a hop
 * when it already runs there.
 */
#include "gateway/ServiceThread.h"

#include "gateway/SupabaseService.h"

#include <QtCore/QThread>
#include <qcoro/qcorothread.h>

namespace quorvel {

QCoro::Task<> onServiceThread(const SupabaseService &service)
{
    QThread *thread = service.thread();
    if (QThread::currentThread() == thread)
        co_return;
    QCoro::ThreadContext hop = QCoro::moveToThread(thread);
    co_await std::move(hop);
}

} // namespace quorvel
