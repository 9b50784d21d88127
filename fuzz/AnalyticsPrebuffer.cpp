// The pre-consent buffer file: the reader never throws, takes a file whole or not at all, and what it
// reads writes back and reads again to the same items.

#include "FuzzSupport.h"
#include "analytics/BufferedItem.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<BufferedItem> items = decodeBufferedItems(fuzz::bytes(data, size));
    if (items.isEmpty())
        return 0;
    const QList<BufferedItem> again = decodeBufferedItems(encodeBufferedItems(items));
    FUZZ_CHECK(again.size() == items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        FUZZ_CHECK(again[i].kind == items[i].kind && again[i].name == items[i].name);
        FUZZ_CHECK(again[i].stringProps == items[i].stringProps && again[i].intProps == items[i].intProps);
        FUZZ_CHECK(again[i].boolProps == items[i].boolProps);
    }
    return 0;
}
