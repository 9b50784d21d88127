// Server timestamps: never throws; a text that reads gives a valid date whose own form reads back to it.

#include "FuzzSupport.h"
#include "support/PostgresTimestamp.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QDateTime> date = parseServerTimestamp(fuzz::text(data, size));
    if (!date)
        return 0;
    FUZZ_CHECK(date->isValid());
    const std::optional<QDateTime> again = PostgresTimestamp::parse(formatServerTimestamp(*date));
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *date);
    return 0;
}
