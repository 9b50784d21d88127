#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

// A local file could not be created or written to its end (a full disk, no permission).
class FileWriteError : public QuorvelError
{
public:
    FileWriteError()
        : QuorvelError(QStringLiteral("The file could not be written. Check that the disk has free space."))
    {
    }
};

} // namespace quorvel
