/*
 * Checks a reader against a table of small edits to one valid JSON value. expectMutations gives
 * each row a fresh copy, applies the row's edit and compares the reader's verdict with the
 * expected one; removeKey and setKey build the edits, and keysOf lists the keys a table can be
 * made from.
 */
#pragma once

#include "support/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {

// One change to a valid fixture and whether the reader must still accept it.
struct Mutation
{
    std::string name;
    std::function<void(Json &)> apply;
    bool accepted;
    // Looked at only for rejected rows; left empty, any JsonDecodingError counts as the rejection.
    std::optional<JsonDecodingErrorKind> kind = std::nullopt;
};

inline std::function<void(Json &)> removeKey(std::string key)
{
    return [key](Json &json) { json.erase(key); };
}

inline std::function<void(Json &)> setKey(std::string key, Json value)
{
    // Captured by value, so the closure can outlive this call's arguments.
    return [key, value](Json &json) { json[key] = value; };
}

// Runs every mutation through `read` (which throws JsonDecodingError to reject).
template<typename Read>
void expectMutations(const Json &valid, const std::vector<Mutation> &mutations, Read read)
{
    for (const Mutation &mutation : mutations) {
        SCOPED_TRACE(mutation.name);
        Json json = valid;
        mutation.apply(json);
        if (mutation.accepted) {
            EXPECT_NO_THROW(read(json));
        } else {
            try {
                read(json);
                // Not fatal, so the rows after a wrongly accepted one still run.
                ADD_FAILURE() << "accepted";
            } catch (const JsonDecodingError &error) {
                if (mutation.kind) {
                    EXPECT_EQ(error.kind(), *mutation.kind) << error.sentence().toStdString();
                }
            }
        }
    }
}

inline std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

} // namespace quorvel::test
