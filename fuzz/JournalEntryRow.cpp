// A journal_entries row through the general JSON parser: only JsonDecodingError escapes the row reader,
// and a row it reads writes its insert form without failing, which reads back to the same stored fields.

#include "FuzzSupport.h"
#include "notes/JournalEntryDB.h"
#include "support/JsonDecodingError.h"
#include "support/UuidSource.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<Json> document = tryParseJson(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document)
        return 0;
    const fuzz::FixedClock clock;
    SequentialUuidSource uuids;
    const auto check = [&](const Json &element) {
        try {
            const JournalEntryDB row = JournalEntryDB::read(element, clock, uuids);
            const JournalEntryDB again = JournalEntryDB::read(parseJson(QByteArray::fromStdString(row.toJson().dump())), clock, uuids);
            FUZZ_CHECK(again.id == row.id);
            FUZZ_CHECK(again.user_id == row.user_id);
            FUZZ_CHECK(again.raw_content == row.raw_content);
            FUZZ_CHECK(again.tags == row.tags);
            FUZZ_CHECK(again.generated_tasks.size() == row.generated_tasks.size());
        } catch (const JsonDecodingError &) {
        }
    };
    if (document->is_array()) {
        for (const Json &element : *document)
            check(element);
    } else {
        check(*document);
    }
    return 0;
}
