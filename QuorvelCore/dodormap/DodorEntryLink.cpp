/*
 * Decodes note links from the backend's JSON and hashes them. A row goes through one JsonReader
 * field by field, and a list is parsed once and decoded as a whole.
 */
#include "dodormap/DodorEntryLink.h"

#include "boards/BoardDecoding.h"

#include <QtCore/QHashFunctions>

namespace quorvel {

DodorEntryLink DodorEntryLink::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    DodorEntryLink link;
    link.sourceEntryId = reader.required<QString>("sourceEntryId");
    link.targetEntryId = reader.required<QString>("targetEntryId");
    link.cosine = reader.required<double>("cosine");
    link.sharedTags = reader.valueOr<QList<QString>>("sharedTags", {});
    link.sourceProjectId = reader.optional<QString>("sourceProjectId");
    link.targetProjectId = reader.optional<QString>("targetProjectId");
    // A missing "mutual" leaves an empty optional, which is not equal to false, so the link counts
    // as mutual.
    link.isOneSided = reader.optional<bool>("mutual") == false;
    return link;
}

QList<DodorEntryLink> DodorEntryLink::listFromJson(QByteArrayView utf8)
{
    return decodeJsonValue<QList<DodorEntryLink>>(parseJson(utf8));
}

// Takes in each field that equality compares, chaining the seed, so equal links hash alike.
size_t qHash(const DodorEntryLink &link, size_t seed) noexcept
{
    seed = qHashMulti(seed, link.sourceEntryId, link.targetEntryId, link.cosine, link.sharedTags);
    seed = qHashOptional(link.sourceProjectId, seed);
    seed = qHashOptional(link.targetProjectId, seed);
    return qHashMulti(seed, link.isOneSided);
}

} // namespace quorvel
