/*
 * Builds the errors of an embeddings exchange and converts its records between JSON and C++
 * values. Request bodies and match parameters are written out with optional keys left out when
 * unset, while rows of the two match functions are read in through JsonReader. The two row readers
 * treat a bad id differently: a note's id is read as a UUID, a passage's ids as plain text that
 * may be replaced.
 */
#include "semantic/EmbeddingRecords.h"

#include "support/Clock.h"
#include "support/DateCoding.h"
#include "support/JsonDecodingError.h"
#include "support/UuidSource.h"
#include "support/UuidText.h"

using namespace Qt::StringLiterals;

namespace quorvel {

EmbeddingError::EmbeddingError(EmbeddingErrorKind kind, QString sentence, QString message)
    : KindedError(kind, std::move(sentence))
    , m_message(std::move(message))
{
}

EmbeddingError EmbeddingError::apiError(QString message)
{
    // The text is used twice: inside the sentence for the user, and alone so that message() can
    // return it without the prefix.
    return EmbeddingError(EmbeddingErrorKind::apiError, u"Embedding service error: "_s + message, message);
}

EmbeddingError EmbeddingError::invalidResponse()
{
    return EmbeddingError(EmbeddingErrorKind::invalidResponse, u"Invalid response from embedding service."_s);
}

EmbeddingError EmbeddingError::noEmbeddingReturned()
{
    return EmbeddingError(EmbeddingErrorKind::noEmbeddingReturned, u"No embedding was returned from the service."_s);
}

EmbeddingError EmbeddingError::apiKeyNotFound()
{
    return EmbeddingError(EmbeddingErrorKind::apiKeyNotFound, u"API key not found. Please check configuration."_s);
}

EmbeddingError EmbeddingError::rateLimitExceeded()
{
    return EmbeddingError(EmbeddingErrorKind::rateLimitExceeded, u"Rate limit exceeded. Please wait and try again."_s);
}

EmbeddingError EmbeddingError::networkError()
{
    return EmbeddingError(EmbeddingErrorKind::networkError, u"Network error. Please check your connection."_s);
}

EmbeddingError EmbeddingError::tooManyInputs()
{
    return EmbeddingError(EmbeddingErrorKind::tooManyInputs, u"Too many inputs for batch processing (max 2048)."_s);
}

Json EmbeddingRequest::toJson() const
{
    Json json = Json::object();
    json["model"] = model.toStdString();
    // The variant's alternative decides the JSON shape, so a list holding one text still goes out
    // as an array and not as a bare string.
    if (const auto *single = std::get_if<QString>(&input)) {
        json["input"] = single->toStdString();
    } else {
        Json texts = Json::array();
        for (const QString &text : std::get<QStringList>(input))
            texts.push_back(text.toStdString());
        json["input"] = std::move(texts);
    }
    if (dimensions)
        json["dimensions"] = *dimensions;
    return json;
}

EmbeddingRequest EmbeddingRequest::fromJson(const Json &json)
{
    const JsonReader reader(json);
    EmbeddingRequest request;
    request.model = reader.required<QString>("model");
    const Json *input = reader.find("input");
    if (input && input->is_string()) {
        request.input = QString::fromStdString(input->get<std::string>());
    } else {
        // A missing "input" comes here as well as one of another type. Whatever JsonDecodingError
        // the list read throws, the caller sees one dataCorrupted error at the path "input".
        try {
            request.input = reader.required<QStringList>("input");
        } catch (const JsonDecodingError &) {
            throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, {u"input"_s},
                                    u"Input must be String or [String]"_s);
        }
    }
    request.dimensions = reader.optional<int>("dimensions");
    return request;
}

SimilarEntry SimilarEntry::fromRow(const Json &row, const Clock &clock)
{
    const JsonReader reader(row);
    SimilarEntry entry;
    entry.id = reader.required<QUuid>("id");
    entry.rawContent = reader.required<QString>("raw_content");
    entry.aiSummary = reader.optional<QString>("ai_summary");
    // Postgres writes fractions and offsets; those are the note's real time, not an unreadable one.
    entry.timestamp = DateCoding::readRowDate(reader.required<QString>("timestamp"), clock);
    entry.tags = reader.required<QStringList>("tags");
    entry.similarity = reader.required<float>("similarity");
    return entry;
}

SimilarDocumentChunk SimilarDocumentChunk::fromRow(const Json &row, UuidSource &uuids)
{
    const JsonReader reader(row);
    SimilarDocumentChunk chunk;
    // Read as text first, because fromString gives a null id for malformed text instead of
    // throwing. The key itself is still required.
    const QUuid id = QUuid::fromString(reader.required<QString>("id"));
    const QUuid documentId = QUuid::fromString(reader.required<QString>("document_id"));
    chunk.fileName = reader.required<QString>("file_name");
    chunk.content = reader.required<QString>("content");
    chunk.chunkIndex = reader.required<qint64>("chunk_index");
    chunk.similarity = reader.required<float>("similarity");
    // Replacement ids are drawn only after every required key has been read, so a rejected row
    // takes none from the source, and the passage's id is drawn before its document's. Since
    // passages compare by id alone, decoding such a row twice gives two passages that need not
    // compare equal.
    chunk.id = id.isNull() ? uuids.next() : id;
    chunk.documentId = documentId.isNull() ? uuids.next() : documentId;
    return chunk;
}

Json MatchParams::toJson() const
{
    Json vector = Json::array();
    for (float value : query_embedding)
        vector.push_back(encodeJsonValue(value));
    Json json = Json::object();
    json["query_embedding"] = std::move(vector);
    json["match_threshold"] = encodeJsonValue(match_threshold);
    json["match_count"] = match_count;
    // Without a user the key is absent from the object, not null.
    if (p_user_id)
        json["p_user_id"] = lowerText(*p_user_id).toStdString();
    return json;
}

} // namespace quorvel
