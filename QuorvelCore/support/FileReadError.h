#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

// A local file could not be opened for reading (missing, unreadable).
class FileReadError : public QuorvelError
{
public:
    FileReadError()
        : QuorvelError(QStringLiteral("The file could not be read."))
    {
    }
};

} // namespace quorvel
