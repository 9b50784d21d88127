#pragma once

#include "notes/JournalEntry.h"
#include "semantic/EmbeddingRecords.h"
#include "support/Logger.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace quorvel {

class Clock;
class SupabaseService;
class UuidSource;

// Texts to embedding vectors through the AI proxy's "/embeddings" path, and the vector matches over
// notes and document passages that the backend ranks. Keeps no cache; `isProcessing` is written on the
// thread the service lives on (the UI thread), where QML observes it.
class EmbeddingService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)

public:
    static constexpr int embeddingDimensions = 1536;
    static constexpr int maxBatchInputs = 2048;
    static constexpr int entryBatchSize = 100;
    static constexpr float defaultThreshold = 0.3f;
    static constexpr std::chrono::seconds requestTimeout{60};
    static constexpr std::chrono::milliseconds batchPause{100};

    explicit EmbeddingService(SupabaseService &supabase, Clock &clock, UuidSource *uuids = nullptr,
                              QObject *parent = nullptr);
    ~EmbeddingService() override;

    // Over the shared gateway; built on first use, never released.
    static EmbeddingService &shared();

    bool isProcessing() const { return m_isProcessing; }

    QCoro::Task<QList<float>> generateEmbedding(QString text, std::optional<int> dimensions = std::nullopt);
    // One vector per item of the answer, in the answer's array order; at most 2,048 texts.
    QCoro::Task<QList<QList<float>>> generateEmbeddings(QStringList texts, std::optional<int> dimensions = std::nullopt);

    // Whitespace runs become one blank; cut to 4 characters per token followed by "...".
    static QString prepareText(const QString &text, int tokenBudget);
    static float cosineSimilarity(const QList<float> &a, const QList<float> &b);

    // Writes a self-test report to the log; never throws.
    QCoro::Task<> testEmbedding();

    // Notes the backend's match_journal_entries finds for the query, in its order.
    QCoro::Task<QList<SimilarEntry>> findSimilarEntries(QString query, int count, float threshold = defaultThreshold);
    // Searched by the note's summary when it has one (even an empty one), else by its text.
    QCoro::Task<QList<SimilarEntry>> findSimilarEntriesForEntry(JournalEntry entry, int count,
                                                                float threshold = defaultThreshold);
    // Fails only when the query vector cannot be made; a failed match gives no passages.
    QCoro::Task<QList<SimilarDocumentChunk>> searchDocuments(QString query, int count,
                                                             float threshold = defaultThreshold);
    // Both searches at once; fails only when the note search fails.
    QCoro::Task<CombinedSearchResult> combinedSearch(QString query, int count, float threshold = defaultThreshold);

    QCoro::Task<QList<float>> generateEmbeddingForEntry(JournalEntry entry);
    // Batches of 100 notes, one after another, with a pause after each full batch.
    QCoro::Task<QHash<QUuid, QList<float>>> generateEmbeddingsForEntries(QList<JournalEntry> entries);

    // The texts a note's vector is made from.
    static QString entryEmbeddingText(const JournalEntry &entry);
    static QString batchEntryEmbeddingText(const JournalEntry &entry);

Q_SIGNALS:
    void isProcessingChanged();

private:
    enum class RequestShape { single, batch };

    void setProcessing(bool value);
    QCoro::Task<EmbeddingResponse> request(EmbeddingRequest body, RequestShape shape);
    QCoro::Task<EmbeddingResponse> exchange(EmbeddingRequest body, RequestShape shape);
    EmbeddingResponse failAnswer(int status, const QByteArray &body, RequestShape shape) const;
    QCoro::Task<QList<SimilarDocumentChunk>> matchDocuments(QList<float> vector, int count, float threshold);

    SupabaseService &m_supabase;
    Clock &m_clock;
    UuidSource &m_uuids;
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_isProcessing = false;
    Logger m_log{QString()};
};

} // namespace quorvel
