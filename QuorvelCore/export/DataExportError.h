#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

enum class DataExportErrorKind { notAuthenticated };

// The export's own failure; every other failure is the backend's, the encoder's or the file system's.
class DataExportError : public KindedError<DataExportErrorKind>
{
public:
    static DataExportError notAuthenticated()
    {
        return DataExportError(DataExportErrorKind::notAuthenticated, QStringLiteral("Sign in to export your data."));
    }

    bool operator==(const DataExportError &other) const { return kind() == other.kind(); }

private:
    using KindedError::KindedError;
};

} // namespace quorvel
