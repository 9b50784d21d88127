// The operations of EmbeddingService over stored vectors: the backend ranks them, this side makes the
// query vector and reads the rows.

#include "semantic/EmbeddingService.h"

#include "gateway/SupabaseService.h"

#include "backend/PostgrestQuery.h"
#include "support/Clock.h"
#include "support/ErrorDescription.h"
#include "support/JsonDecodingError.h"
#include "support/OffThread.h"
#include "support/TextRules.h"
#include "support/UuidSource.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString vectorMatchQueryPreview(const QString &query)
{
    // What the user typed: its length only.
    return Logger::lengthOf(query);
}

// Insists on an array, so that a reply of another shape surfaces as a decoding error and isn't
// taken for zero matches.
Json vectorMatchRows(const BackendResponse &response)
{
    Json rows = response.json();
    if (!rows.is_array())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {}, u"expected an array"_s);
    return rows;
}

} // namespace

// Makes the query vector, lets the backend rank the stored ones, then decodes the rows. Nothing is
// caught here, so a failed step ends the search with an exception, not with an empty list.
QCoro::Task<QList<SimilarEntry>> EmbeddingService::findSimilarEntries(QString query, int count, float threshold)
{
    m_log.info(u"🔍", u"Searching for entries similar to a query of "_s + vectorMatchQueryPreview(query));
    MatchParams params;
    params.query_embedding = co_await generateEmbedding(query);
    params.match_threshold = threshold;
    params.match_count = count;
    PostgrestQuery call = m_supabase.client().rpc(u"match_journal_entries"_s, params.toJson());
    BackendResponse response = co_await call.execute();
    // The lambda captures this reference and not the service itself. The clock therefore has to
    // outlive the decoding, while the reply is moved in and belongs to the lambda.
    const Clock &clock = m_clock;
    QCoro::Task<QList<SimilarEntry>> decoding = runOffThread([response = std::move(response), &clock] {
        QList<SimilarEntry> rows;
        for (const Json &row : vectorMatchRows(response))
            rows.append(SimilarEntry::fromRow(row, clock));
        return rows;
    });
    QList<SimilarEntry> matches = co_await std::move(decoding);
    m_log.info(u"✅", u"Found "_s + QString::number(matches.size()) + u" similar entries"_s);
    co_return matches;
}

// The summary stands in for the whole text when there is one; only an absent summary falls back to
// the raw content.
QCoro::Task<QList<SimilarEntry>> EmbeddingService::findSimilarEntriesForEntry(JournalEntry entry, int count,
                                                                              float threshold)
{
    co_return co_await findSimilarEntries(entry.aiSummary.value_or(entry.rawContent), count, threshold);
}

// The embedding is made outside the try: its failure reaches the caller, whereas a failed match is
// logged and returned as no chunks.
QCoro::Task<QList<SimilarDocumentChunk>> EmbeddingService::searchDocuments(QString query, int count, float threshold)
{
    m_log.info(u"🔍", u"Searching documents for a query of "_s + vectorMatchQueryPreview(query));
    QList<float> vector = co_await generateEmbedding(query);
    QList<SimilarDocumentChunk> chunks;
    try {
        chunks = co_await matchDocuments(std::move(vector), count, threshold);
    } catch (...) {
        m_log.warning(u"⚠️", u"Document search not available: "_s + failureDescription(std::current_exception()));
        co_return {};
    }
    m_log.info(u"✅", u"Found "_s + QString::number(chunks.size()) + u" relevant document chunks"_s);
    co_return chunks;
}

// Decodes the rows in place, without the worker that findSimilarEntries uses. Errors leave it
// unhandled, and searchDocuments turns them into an empty list.
QCoro::Task<QList<SimilarDocumentChunk>> EmbeddingService::matchDocuments(QList<float> vector, int count,
                                                                          float threshold)
{
    MatchParams params;
    params.query_embedding = std::move(vector);
    params.match_threshold = threshold;
    params.match_count = count;
    PostgrestQuery call = m_supabase.client().rpc(u"match_document_chunks"_s, params.toJson());
    const BackendResponse response = co_await call.execute();
    QList<SimilarDocumentChunk> chunks;
    for (const Json &row : vectorMatchRows(response))
        chunks.append(SimilarDocumentChunk::fromRow(row, m_uuids));
    co_return chunks;
}

QCoro::Task<CombinedSearchResult> EmbeddingService::combinedSearch(QString query, int count, float threshold)
{
    // Both start now and run side by side; each makes its own query vector.
    QCoro::Task<QList<SimilarEntry>> notes = findSimilarEntries(query, count, threshold);
    QCoro::Task<QList<SimilarDocumentChunk>> passages = searchDocuments(query, count, threshold);
    CombinedSearchResult result;
    std::exception_ptr notesFailure;
    // A failed note search is held back until the passages have been awaited too, and is then
    // rethrown. A failed passage search only leaves its list empty, so a caller can get notes
    // without passages, but an error in place of passages without notes.
    try {
        result.entries = co_await std::move(notes);
    } catch (...) {
        notesFailure = std::current_exception();
    }
    try {
        result.documentChunks = co_await std::move(passages);
    } catch (...) {
        result.documentChunks.clear();
    }
    if (notesFailure)
        std::rethrow_exception(notesFailure);
    co_return result;
}

// Parts that are absent leave no heading behind. Raw text "Call supplier" with the tags a and b
// and nothing else gives "Call supplier", a blank line and "Tags: a, b".
QString EmbeddingService::entryEmbeddingText(const JournalEntry &entry)
{
    QString text = entry.rawContent;
    if (entry.aiSummary)
        text += u"\n\nSummary: "_s + *entry.aiSummary;
    if (!entry.extractedInsights.isEmpty())
        text += u"\n\nInsights: "_s + entry.extractedInsights.join(u" | "_s);
    if (!entry.tags.isEmpty())
        text += u"\n\nTags: "_s + entry.tags.join(u", "_s);
    return text;
}

// Leaves out insights and tags, so for an entry that has either, the batch vector is made from
// other text than the one from generateEmbeddingForEntry.
QString EmbeddingService::batchEntryEmbeddingText(const JournalEntry &entry)
{
    QString text = entry.rawContent;
    if (entry.aiSummary)
        text += u"\n\nSummary: "_s + *entry.aiSummary;
    return text;
}

QCoro::Task<QList<float>> EmbeddingService::generateEmbeddingForEntry(JournalEntry entry)
{
    co_return co_await generateEmbedding(prepareText(entryEmbeddingText(entry), 8000));
}

// Batches go out one after another, and an exception in one ends the run without returning the
// vectors already made. The result is keyed by entry id, so entries sharing an id leave one
// vector, the last.
QCoro::Task<QHash<QUuid, QList<float>>> EmbeddingService::generateEmbeddingsForEntries(QList<JournalEntry> entries)
{
    m_log.info(u"📊", u"Generating embeddings for "_s + QString::number(entries.size()) + u" entries..."_s);
    QHash<QUuid, QList<float>> vectors;
    for (qsizetype start = 0; start < entries.size(); start += entryBatchSize) {
        const QList<JournalEntry> batch = entries.mid(start, entryBatchSize);
        QStringList texts;
        for (const JournalEntry &entry : batch)
            texts.append(prepareText(batchEntryEmbeddingText(entry), 4000));
        const QList<QList<float>> answer = co_await generateEmbeddings(texts);
        // Texts and vectors pair up by position. If the answer is shorter than the batch, the
        // entries at its tail get no vector and are absent from the hash.
        for (qsizetype i = 0; i < batch.size() && i < answer.size(); ++i)
            vectors.insert(batch.at(i).id, answer.at(i));
        m_log.info(u"✅", u"Processed batch: "_s + QString::number(vectors.size()) + u'/' + QString::number(entries.size()));
        // A batch below full size can only be the last, so no further request follows that would
        // need the pause.
        if (batch.size() == entryBatchSize)
            co_await m_clock.sleep(batchPause);
    }
    m_log.info(u"✅", u"Generated embeddings for all "_s + QString::number(vectors.size()) + u" entries"_s);
    co_return vectors;
}

} // namespace quorvel
