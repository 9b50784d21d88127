/*
 * Carries a suggested project for some content to and from JSON and grades its numeric confidence.
 * confidenceLevel maps the number to one of three levels, which label and symbol turn into text
 * for display.
 */
#include "planning/ProjectSuggestion.h"

namespace quorvel {

QString label(ConfidenceLevel level)
{
    switch (level) {
    case ConfidenceLevel::high: return QStringLiteral("High confidence");
    case ConfidenceLevel::medium: return QStringLiteral("Medium confidence");
    case ConfidenceLevel::low: return QStringLiteral("Low confidence");
    }
    // Reached only by a value outside the enumerators; the text is then empty.
    return {};
}

QString symbol(ConfidenceLevel level)
{
    switch (level) {
    case ConfidenceLevel::high: return QStringLiteral("\u2705");
    // U+FE0F asks for the coloured emoji form, which the warning sign lacks by default; the other
    // two symbols have it already.
    case ConfidenceLevel::medium: return QStringLiteral("\u26A0\uFE0F");
    case ConfidenceLevel::low: return QStringLiteral("\u2753");
    }
    return {};
}

ConfidenceLevel ProjectSuggestion::confidenceLevel() const
{
    // Lower bounds are inclusive: 0.8 is high, 0.79 medium and 0.5 medium. Whatever fits neither
    // range, such as 1.2 or NaN, falls through to low.
    if (confidence >= 0.8 && confidence <= 1.0)
        return ConfidenceLevel::high;
    if (confidence >= 0.5 && confidence < 0.8)
        return ConfidenceLevel::medium;
    return ConfidenceLevel::low;
}

Json ProjectSuggestion::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("suggestedName", suggestedName).set("reasoning", reasoning).set("confidence", confidence);
    writer.setOptional("matchedProjectId", matchedProjectId).set("isNewProject", isNewProject);
    writer.set("keywords", keywords);
    return writer.take();
}

ProjectSuggestion ProjectSuggestion::fromJson(const Json &json, const JsonOptions &options)
{
    const JsonReader reader(json, options);
    ProjectSuggestion suggestion;
    suggestion.suggestedName = reader.required<QString>("suggestedName");
    suggestion.reasoning = reader.required<QString>("reasoning");
    suggestion.confidence = reader.required<double>("confidence");
    // Read independently of isNewProject; the two are not checked against each other.
    suggestion.matchedProjectId = reader.optional<QUuid>("matchedProjectId");
    suggestion.isNewProject = reader.required<bool>("isNewProject");
    suggestion.keywords = reader.required<QStringList>("keywords");
    return suggestion;
}

} // namespace quorvel
