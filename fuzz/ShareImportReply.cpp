// The share-import function's begin and finish replies: a reply that does not read is a QuorvelError,
// never a crash or another exception.

#include "FuzzSupport.h"
#include "ShareImportClient.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    try {
        const BeginResponse begin = ShareImportClient::decodeBegin(body);
        FUZZ_CHECK(begin == ShareImportClient::decodeBegin(body));
    } catch (const QuorvelError &) {
    }
    try {
        ShareImportClient::decodeFinish(body);
    } catch (const QuorvelError &) {
    }
    return 0;
}
