#pragma once

#include "support/QuorvelError.h"

namespace quorvel {

enum class UrlErrorKind { badUrl };

// A media reference or address that cannot be used; carries nothing about the refused text.
class UrlError : public KindedError<UrlErrorKind>
{
public:
    explicit UrlError(UrlErrorKind kind = UrlErrorKind::badUrl)
        : KindedError(kind, QStringLiteral("The address is not valid."))
    {
    }
};

} // namespace quorvel
