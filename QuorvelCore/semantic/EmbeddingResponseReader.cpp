/*
 * Turns the body of an embeddings answer into an EmbeddingResponse, checking its shape on the way.
 * decode walks "data", then "model", then "usage", and the first mismatch throws a
 * JsonDecodingError carrying the path to the offending key, so no partly filled response reaches
 * the caller. The helpers separate a missing key, a null value and a wrong type. The simdjson
 * values are views into the parser's memory, so everything kept is copied out before decode
 * returns.
 */
#include "semantic/EmbeddingRecords.h"

#include "support/JsonDecodingError.h"

#include <simdjson.h>

#include <string_view>

using namespace Qt::StringLiterals;

// A batch answer carries up to 2,048 × 1,536 numbers: read with simdjson straight into floats rather
// than through a general JSON tree.

namespace quorvel {

namespace {

namespace sdom = simdjson::dom;

// Tells an absent key (keyNotFound) from one present with null (valueNotFound). The type of the
// value is not checked here; each caller does that with its own get_ call.
sdom::element embeddingAnswerMember(sdom::object object, std::string_view key, const QStringList &path)
{
    sdom::element value;
    if (object.at_key(key).get(value) != simdjson::SUCCESS)
        throw JsonDecodingError(JsonDecodingError::Kind::keyNotFound, path + QStringList{QString::fromLatin1(key)});
    if (value.is_null())
        throw JsonDecodingError(JsonDecodingError::Kind::valueNotFound, path + QStringList{QString::fromLatin1(key)});
    return value;
}

JsonDecodingError embeddingAnswerMismatch(const QStringList &path, const QString &expected)
{
    return JsonDecodingError(JsonDecodingError::Kind::typeMismatch, path, u"expected "_s + expected);
}

// Only numbers written as integers within the signed 64-bit range pass: 7 is accepted, 7.0 is a
// type mismatch.
qint64 embeddingAnswerInteger(sdom::element value, const QStringList &path)
{
    std::int64_t number = 0;
    if (value.get_int64().get(number) != simdjson::SUCCESS)
        throw embeddingAnswerMismatch(path, u"an integer"_s);
    return number;
}

} // namespace

EmbeddingResponse EmbeddingResponse::decode(const QByteArray &body)
{
    // Must outlive `root` and every object, array and string view taken from it, since they point
    // into its buffers.
    sdom::parser parser;
    sdom::element root;
    // simdjson may read some bytes past the end of its input, so the body is copied into a buffer
    // with that padding.
    const simdjson::padded_string padded(body.constData(), std::size_t(body.size()));
    if (parser.parse(padded).get(root) != simdjson::SUCCESS)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, {}, u"The data is not valid JSON."_s);
    sdom::object object;
    if (root.get_object().get(object) != simdjson::SUCCESS)
        throw embeddingAnswerMismatch({}, u"an object"_s);

    EmbeddingResponse response;
    sdom::array data;
    if (embeddingAnswerMember(object, "data", {}).get_array().get(data) != simdjson::SUCCESS)
        throw embeddingAnswerMismatch({u"data"_s}, u"an array"_s);
    // Only a reservation: simdjson caps the size it reports for very large arrays, and append
    // grows the list when more items follow.
    response.data.reserve(qsizetype(data.size()));
    qsizetype position = 0;
    for (sdom::element element : data) {
        // For the second item without a vector, the path is "data", the component for index 1,
        // then "embedding".
        const QStringList itemPath{u"data"_s, JsonDecodingError::indexComponent(position++)};
        sdom::object item;
        if (element.get_object().get(item) != simdjson::SUCCESS)
            throw embeddingAnswerMismatch(itemPath, u"an object"_s);
        sdom::array numbers;
        if (embeddingAnswerMember(item, "embedding", itemPath).get_array().get(numbers) != simdjson::SUCCESS)
            throw embeddingAnswerMismatch(itemPath + QStringList{u"embedding"_s}, u"an array"_s);
        Item decoded;
        decoded.embedding.reserve(qsizetype(numbers.size()));
        for (sdom::element number : numbers) {
            // get_double also accepts integers, so a component written as 0 or 1 is valid. Each
            // value is then narrowed to a 32-bit float.
            double value = 0;
            if (number.get_double().get(value) != simdjson::SUCCESS)
                throw embeddingAnswerMismatch(itemPath + QStringList{u"embedding"_s}, u"a number"_s);
            decoded.embedding.append(float(value));
        }
        decoded.index = embeddingAnswerInteger(embeddingAnswerMember(item, "index", itemPath), itemPath + QStringList{u"index"_s});
        response.data.append(std::move(decoded));
    }
    std::string_view model;
    if (embeddingAnswerMember(object, "model", {}).get_string().get(model) != simdjson::SUCCESS)
        throw embeddingAnswerMismatch({u"model"_s}, u"a string"_s);
    // Copies the text, because the view ends with the parser.
    response.model = QString::fromUtf8(model.data(), qsizetype(model.size()));
    sdom::object usage;
    if (embeddingAnswerMember(object, "usage", {}).get_object().get(usage) != simdjson::SUCCESS)
        throw embeddingAnswerMismatch({u"usage"_s}, u"an object"_s);
    const QStringList usagePath{u"usage"_s};
    response.promptTokens = embeddingAnswerInteger(embeddingAnswerMember(usage, "prompt_tokens", usagePath),
                                                   usagePath + QStringList{u"prompt_tokens"_s});
    response.totalTokens = embeddingAnswerInteger(embeddingAnswerMember(usage, "total_tokens", usagePath),
                                                  usagePath + QStringList{u"total_tokens"_s});
    return response;
}

} // namespace quorvel
