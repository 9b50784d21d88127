#pragma once

#include <QtCore/QObject>
#include "support/SignalWake.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace quorvel {

// Something that ends once, with a value or an error, and wakes everyone awaiting it.
class SettleSignal : public QObject
{
    Q_OBJECT

public:
    bool isSettled() const { return m_settled; }

protected:
    void markSettled()
    {
        m_settled = true;
        Q_EMIT settled();
    }

Q_SIGNALS:
    void settled();

private:
    bool m_settled = false;
};

template<typename Value>
class Settlement final : public SettleSignal
{
public:
    void succeed(Value value)
    {
        if (isSettled())
            return;
        m_value = std::move(value);
        markSettled();
    }
    void fail(std::exception_ptr error)
    {
        if (isSettled())
            return;
        m_error = std::move(error);
        markSettled();
    }

    // Waits until settled, then answers the value or rethrows the error.
    static QCoro::Task<Value> result(std::shared_ptr<Settlement> settlement)
    {
        while (!settlement->isSettled())
            co_await SignalWake(static_cast<SettleSignal *>(settlement.get()), &SettleSignal::settled);
        if (settlement->m_error)
            std::rethrow_exception(settlement->m_error);
        Value value = *settlement->m_value;
        co_return value;
    }

private:
    std::optional<Value> m_value;
    std::exception_ptr m_error;
};

} // namespace quorvel
