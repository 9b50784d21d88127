// The funnel's queue file: the reader never throws, takes a file whole or not at all, and what it reads
// writes back and reads again to the same pings.

#include "FuzzSupport.h"
#include "analytics/FunnelEvent.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<FunnelPing> pings = decodeFunnelPings(fuzz::bytes(data, size));
    if (pings.isEmpty())
        return 0;
    FUZZ_CHECK(decodeFunnelPings(encodeFunnelPings(pings)) == pings);
    FUZZ_CHECK(!encodeFunnelBatch(pings).isEmpty());
    return 0;
}
