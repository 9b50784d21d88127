#pragma once

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

namespace quorvel::test {

// A read that answers at once with `text`, for a collaborator that reads asynchronously (the clipboard).
inline QCoro::Task<QString> readyText(QString text)
{
    co_return text;
}

} // namespace quorvel::test
