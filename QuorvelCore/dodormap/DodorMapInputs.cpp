/*
 * Reads project links from JSON and brings the ids of search hits to one spelling on construction,
 * so the exact comparisons in DodorMapGraph::build() can match them with the map's nodes.
 */
#include "dodormap/DodorMapInputs.h"

#include "support/UuidText.h"

#include <QtCore/QHashFunctions>

namespace quorvel {

ProjectLink ProjectLink::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    // Either side may be absent and stays so; only the cosine is required.
    return ProjectLink{reader.optional<QString>("a"), reader.optional<QString>("b"), reader.required<double>("cosine")};
}

size_t qHash(const ProjectLink &link, size_t seed) noexcept
{
    // The sides are hashed in order, so swapping a and b gives another value, just as equality
    // tells them apart.
    seed = qHashOptional(link.a, seed);
    seed = qHashOptional(link.b, seed);
    return qHashMulti(seed, link.cosine);
}

namespace {

QString lowerIfUuid(const QString &id)
{
    const std::optional<QUuid> uuid = parseUuidText(QStringView(id));
    // Text that does not parse as a UUID, such as "note-7", comes back unchanged, case included.
    return uuid ? lowerText(*uuid) : id;
}

} // namespace

SearchHitDocument::SearchHitDocument(QString id, QString title, QString snippet, std::optional<QString> sourceType,
                                     std::optional<QDateTime> timestamp, QString projectId,
                                     std::optional<QString> themeId)
    : id(lowerIfUuid(id))
    , title(std::move(title))
    , snippet(std::move(snippet))
    , sourceType(std::move(sourceType))
    , timestamp(std::move(timestamp))
    , projectId(lowerIfUuid(projectId))
    , themeId(themeId ? std::optional<QString>(lowerIfUuid(*themeId)) : std::nullopt)
{
}

} // namespace quorvel
