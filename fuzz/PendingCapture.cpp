// A pending capture's record file: the record reader throws only JsonDecodingError, a record it reads
// writes back and reads again to the same value, and the store lists the file as a record or as
// unreadable, never both and never fails.

#include "FuzzSupport.h"
#include "capture/PendingCapture.h"
#include "capture/PendingCaptureStore.h"
#include "support/CoreJsonCoders.h"
#include "support/JsonDecodingError.h"
#include "support/QuorvelError.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const JsonOptions options = JsonOptions::withDates(PendingCaptureStoreCoders::dates(), UuidCase::upper);
    bool decoded = false;
    if (const std::optional<Json> json = tryParseJson(input)) {
        try {
            const PendingCapture capture = PendingCapture::fromJson(*json, options);
            decoded = true;
            std::optional<Json> written;
            try {
                written = capture.toJson(options);
            } catch (const QuorvelError &) {
                // A duration that is not finite cannot be written: the one declared refusal.
                FUZZ_CHECK(!std::isfinite(capture.durationSeconds));
            }
            if (written) {
                const PendingCapture again = PendingCapture::fromJson(parseJson(QByteArray::fromStdString(written->dump())), options);
                FUZZ_CHECK(again == capture);
            }
        } catch (const JsonDecodingError &) {
        }
    }

    // The same bytes as the one record file of a store folder.
    static const QString folder = fuzz::scratchFolder() + QStringLiteral("/pending");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/0A1B2C3D-0000-4000-8000-00000000000A.json");
    fuzz::writeFile(path, input);
    const PendingCaptureStore store(folder);
    const qsizetype records = store.all().size();
    const qsizetype unreadable = store.unreadable().size();
    FUZZ_CHECK(records + unreadable == 1);
    FUZZ_CHECK(records == 0 || decoded);
    return 0;
}
