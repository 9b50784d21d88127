#pragma once

#include "support/Json.h"
#include "support/QuorvelError.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>
#include <variant>

namespace quorvel {

class Clock;
class UuidSource;

enum class EmbeddingErrorKind {
    apiError,
    invalidResponse,
    noEmbeddingReturned,
    apiKeyNotFound,
    rateLimitExceeded,
    networkError,
    tooManyInputs
};

// A failed embeddings exchange, with the sentence the user sees.
class EmbeddingError : public KindedError<EmbeddingErrorKind>
{
public:
    static EmbeddingError apiError(QString message);
    static EmbeddingError invalidResponse();
    static EmbeddingError noEmbeddingReturned();
    static EmbeddingError apiKeyNotFound();
    static EmbeddingError rateLimitExceeded();
    static EmbeddingError networkError();
    static EmbeddingError tooManyInputs();

    // The body text of an apiError; empty for the other kinds.
    const QString &message() const { return m_message; }

private:
    EmbeddingError(EmbeddingErrorKind kind, QString sentence, QString message = {});
    QString m_message;
};

// The OpenAI-compatible embeddings request body.
struct EmbeddingRequest
{
    // A bare text, or a list of texts sent as an array.
    using InputType = std::variant<QString, QStringList>;

    static inline const QString defaultModel = QStringLiteral("text-embedding-3-small");

    QString model = defaultModel;
    InputType input;
    std::optional<int> dimensions;

    Json toJson() const;
    // "input" is a string, else an array of strings; anything else is corrupted data.
    static EmbeddingRequest fromJson(const Json &json);
};

// One decoded embeddings answer; every key is required, "index" and "usage" are read but not used.
struct EmbeddingResponse
{
    struct Item
    {
        QList<float> embedding;
        qint64 index = 0;
    };

    QList<Item> data;
    QString model;
    qint64 promptTokens = 0;
    qint64 totalTokens = 0;

    // Throws JsonDecodingError for a body that is not this shape. Heavy: run it off the UI thread.
    static EmbeddingResponse decode(const QByteArray &body);
};

// One note close to a query vector.
struct SimilarEntry
{
    QUuid id;
    QString rawContent;
    std::optional<QString> aiSummary;
    QDateTime timestamp;
    QStringList tags;
    float similarity = 0;

    // A row of match_journal_entries; every key but "ai_summary" is required and the id must be a UUID.
    // The time is read with the tolerant row-date reader (the clock's now when nothing reads).
    static SimilarEntry fromRow(const Json &row, const Clock &clock);

    friend bool operator==(const SimilarEntry &a, const SimilarEntry &b) { return a.id == b.id; }
};

// One passage of an imported document close to a query vector.
struct SimilarDocumentChunk
{
    QUuid id;
    QUuid documentId;
    QString fileName;
    QString content;
    qint64 chunkIndex = 0;
    float similarity = 0;

    // A row of match_document_chunks; ids that are not UUIDs get fresh ones.
    static SimilarDocumentChunk fromRow(const Json &row, UuidSource &uuids);

    friend bool operator==(const SimilarDocumentChunk &a, const SimilarDocumentChunk &b) { return a.id == b.id; }
};

struct CombinedSearchResult
{
    QList<SimilarEntry> entries;
    QList<SimilarDocumentChunk> documentChunks;

    bool isEmpty() const { return entries.isEmpty() && documentChunks.isEmpty(); }
    qsizetype totalCount() const { return entries.size() + documentChunks.size(); }
};

// Parameters of match_journal_entries and match_document_chunks; the search's form adds the user.
struct MatchParams
{
    QList<float> query_embedding;
    float match_threshold = 0.3f;
    qint64 match_count = 0;
    std::optional<QUuid> p_user_id;

    Json toJson() const;
};

} // namespace quorvel
