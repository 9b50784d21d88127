/*
 * Decodes a card from JSON and hashes it for use as a key. The hash folds in the same eight fields
 * that equality compares, so equal cards hash alike.
 */
#include "boards/EntryCard.h"

#include <QtCore/QHashFunctions>

namespace quorvel {

namespace {

template<typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    // The flag keeps absent apart from present, and chaining the seed keeps positions apart:
    // project "x" without a theme takes different steps from theme "x" without a project.
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

EntryCard EntryCard::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    EntryCard card;
    card.id = reader.required<QString>("id");
    card.title = reader.required<QString>("title");
    card.snippet = reader.required<QString>("snippet");
    card.sourceType = reader.optional<QString>("sourceType");
    card.timestamp = reader.optional<QDateTime>("timestamp");
    card.projectId = reader.optional<QString>("projectId");
    card.themeId = reader.optional<QString>("themeId");
    card.openTaskCount = reader.required<int>("openTaskCount");
    return card;
}

size_t qHash(const EntryCard &card, size_t seed) noexcept
{
    seed = qHashMulti(seed, card.id, card.title, card.snippet);
    seed = hashOptional(card.sourceType, seed);
    seed = hashOptional(card.timestamp, seed);
    seed = hashOptional(card.projectId, seed);
    seed = hashOptional(card.themeId, seed);
    return qHashMulti(seed, card.openTaskCount);
}

} // namespace quorvel
