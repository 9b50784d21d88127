// Hex colours: never fails, and every component stays between 0 and 1.

#include "FuzzSupport.h"
#include "support/Color.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const Color color = Color::fromHex(text);
    // A NaN component fails this check too, because both comparisons are false for it. Bytes that
    // are not valid UTF-8 have already become replacement characters in the text.
    for (const double component : {color.red, color.green, color.blue, color.opacity})
        FUZZ_CHECK(component >= 0 && component <= 1);
    return 0;
}
