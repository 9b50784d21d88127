#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

// The work was abandoned because what it was for is gone (for example the account changed meanwhile).
class CancellationError : public QuorvelError
{
public:
    CancellationError()
        : QuorvelError(QStringLiteral("The operation was cancelled."))
    {
    }
};

} // namespace quorvel
