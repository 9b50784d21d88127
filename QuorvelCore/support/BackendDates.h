#pragma once

#include "support/DateCoding.h"

namespace quorvel {

// Dates as the hosted-backend client codes date-typed fields: written as UTC internet date-time with
// fractional seconds; read with the tolerant row-date reader (PostgREST writes microseconds and offsets).
struct BackendDates
{
    static const DateStrategy &strategy();
};

} // namespace quorvel
