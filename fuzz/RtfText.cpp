// The plain text of an RTF document: never throws, never fails on any bytes.

#include "FuzzSupport.h"
#include "RtfText.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)RtfText::plainText(fuzz::bytes(data, size));
    return 0;
}
