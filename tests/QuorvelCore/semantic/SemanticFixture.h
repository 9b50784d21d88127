#pragma once

#include "SignedInGatewayFixture.h"

#include "semantic/EmbeddingService.h"
#include "support/UuidSource.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace quorvel::test {

// The embedding client over a signed-in gateway on the backend double, in virtual time.
class SemanticTest : public SignedInGatewayTest
{
public:
    using Json = nlohmann::ordered_json;

    static inline const QByteArray embeddingsPath = "/functions/v1/ai-proxy/embeddings";
    static inline const QByteArray matchEntriesPath = "/rest/v1/rpc/match_journal_entries";
    static inline const QByteArray matchChunksPath = "/rest/v1/rpc/match_document_chunks";

    // A status-200 embeddings answer with one item per vector, indexes in order unless given.
    static Json embeddingAnswer(const QList<QList<float>> &vectors, QList<int> indexes = {})
    {
        Json data = Json::array();
        for (qsizetype i = 0; i < vectors.size(); ++i) {
            Json numbers = Json::array();
            for (float value : vectors.at(i))
                numbers.push_back(value);
            data.push_back({{"embedding", std::move(numbers)}, {"index", indexes.isEmpty() ? int(i) : indexes.at(i)}});
        }
        return {{"data", std::move(data)},
                {"model", "text-embedding-3-small"},
                {"usage", {{"prompt_tokens", 3}, {"total_tokens", 3}}}};
    }

    // Answers every embeddings request with `vector` once per input text.
    void embedEveryTextAs(QList<float> vector)
    {
        backend.on("POST", embeddingsPath, [vector](const RecordedRequest &request) {
            const Json input = request.json()["input"];
            const qsizetype count = input.is_array() ? qsizetype(input.size()) : 1;
            return ScriptedReply::json(200, embeddingAnswer(QList<QList<float>>(count, vector)));
        });
    }

protected:
    SemanticTest() { signIn(); }

    SequentialUuidSource uuids;
    EmbeddingService embeddings{service, clock, &uuids};
};

} // namespace quorvel::test
