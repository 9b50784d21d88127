#pragma once

#include "support/DateCoding.h"

// The date forms of the JSON coders that services keep; each owner takes its strategy from here.

namespace quorvel {

struct NotificationsServiceCoders
{
    // Reads internet date-time with fractional seconds, then without; otherwise corrupted data
    // "Unparseable ISO date: <text>". (Its encode direction is the reference-seconds number.)
    static const DateStrategy &decoderDates();
    // Default settings: seconds since 2001-01-01T00:00:00Z as a number.
    static const DateStrategy &encoderDates();
};

struct PendingCaptureStoreCoders
{
    // Internet date-time without fractional seconds, in UTC with "Z", both directions.
    static const DateStrategy &dates();
};

} // namespace quorvel
