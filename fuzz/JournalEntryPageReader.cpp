// A reply body of journal_entries rows read without a document: each row, error and made-up identifier
// must be exactly what the general parser and the row reader give for the same body.

#include "FuzzSupport.h"
#include "notes/JournalEntryDB.h"
#include "notes/JournalEntryPageReader.h"
#include "support/JsonDecodingError.h"
#include "support/UuidSource.h"

#include <bit>

using namespace quorvel;

namespace {

struct Outcome
{
    bool read = true;
    QList<JournalEntryDB> rows;
    std::vector<std::vector<quint32>> embeddings;
    std::optional<JsonDecodingErrorKind> error;
    QStringList errorPath;
    QUuid nextId;
};

// Embeddings compare as bit patterns, so nan and -0 count.
void keep(Outcome &outcome, JournalEntryDB row)
{
    std::vector<quint32> bits;
    if (row.embedding) {
        bits.push_back(1);
        for (const float value : *row.embedding)
            bits.push_back(std::bit_cast<quint32>(value));
    }
    outcome.embeddings.push_back(std::move(bits));
    row.embedding.reset();
    outcome.rows.append(std::move(row));
}

template<typename Read>
Outcome outcomeOf(Read read)
{
    Outcome outcome;
    const fuzz::FixedClock clock;
    SequentialUuidSource uuids;
    try {
        outcome.read = read(outcome, clock, uuids);
    } catch (const JsonDecodingError &error) {
        outcome.error = error.kind();
        outcome.errorPath = error.codingPath();
    }
    outcome.nextId = uuids.next();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView body(reinterpret_cast<const char *>(data), qsizetype(size));
    const Outcome paged = outcomeOf([&](Outcome &outcome, const Clock &clock, UuidSource &uuids) {
        return JournalEntryPageReader::read(body, clock, uuids, [&](JournalEntryDB row) { keep(outcome, std::move(row)); });
    });
    if (!paged.read) {
        FUZZ_CHECK(paged.rows.isEmpty() && !paged.error);
        return 0;
    }
    const std::optional<Json> document = tryParseJson(body);
    // The page reader read a list: the general parser must agree it is one.
    FUZZ_CHECK(document && document->is_array());
    const Outcome reference = outcomeOf([&](Outcome &outcome, const Clock &clock, UuidSource &uuids) {
        for (const Json &element : *document)
            keep(outcome, JournalEntryDB::read(element, clock, uuids));
        return true;
    });
    FUZZ_CHECK(paged.rows.size() == reference.rows.size());
    for (qsizetype i = 0; i < reference.rows.size(); ++i)
        FUZZ_CHECK(paged.rows.at(i) == reference.rows.at(i));
    FUZZ_CHECK(paged.embeddings == reference.embeddings);
    FUZZ_CHECK(paged.error == reference.error);
    FUZZ_CHECK(paged.errorPath == reference.errorPath);
    FUZZ_CHECK(paged.nextId == reference.nextId);
    return 0;
}
