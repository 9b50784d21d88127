/*
 * Codes a proposal row to and from JSON and maps its status to and from text. Reading through
 * fromJson only picks the clock from the options and hands over to read, which builds the proposal
 * field by field. The clock matters for a single field, the creation time, when the row gives no
 * usable one.
 */
#include "tasks/ActionItemProposal.h"

#include "support/DateCoding.h"

#include <array>

namespace quorvel {

namespace {

// Indexed by the enum's numeric value in both directions, so the order must match the declaration:
// approved is 1 and finds the second text. A new status needs its text at the same position.
constexpr std::array<const char16_t *, 3> kStatuses{u"pending", u"approved", u"dismissed"};

// A date key: missing or null gives nothing, a non-text value fails the read.
std::optional<QString> dateText(const JsonReader &reader, std::string_view key)
{
    return reader.optional<QString>(key);
}

std::optional<QDateTime> readDateTime(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // The two parsers take different text forms, so the plain one gets its turn only when the
    // fractional one finds no date.
    if (auto date = DateCoding::parseInternetDateTimeWithFraction(*text))
        return date;
    return DateCoding::parseInternetDateTime(*text);
}

} // namespace

QString toString(ActionItemProposalStatus status)
{
    return QString::fromUtf16(kStatuses[static_cast<std::size_t>(status)]);
}

std::optional<ActionItemProposalStatus> parseActionItemProposalStatus(QStringView text)
{
    for (std::size_t i = 0; i < kStatuses.size(); ++i) {
        // The comparison is exact and case-sensitive: "approved" matches, "Approved" gives
        // nothing.
        if (text == QStringView(kStatuses[i]))
            return static_cast<ActionItemProposalStatus>(i);
    }
    return std::nullopt;
}

Json ActionItemProposal::toJson(const JsonOptions &options) const
{
    JsonWriter writer(options);
    writer.set("id", id).set("user_id", userId).set("entry_id", entryId).set("title", title);
    writer.setOptional("description", description).setOptional("assigned_to", assignedTo);
    // The quadrant travels as the raw text the row held, with no check against known quadrants on
    // reading or writing.
    writer.set("owner_is_user", ownerIsUser).setOptional("suggested_quadrant", suggestedQuadrantRaw);
    writer.setOptional("suggested_due_date", suggestedDueDate).setOptional("confidence", confidence);
    writer.setOptional("task_id", taskId).set("status", status).setOptional("reviewed_at", reviewedAt);
    writer.set("created_at", createdAt);
    return writer.take();
}

ActionItemProposal ActionItemProposal::fromJson(const Json &json, const JsonOptions &options)
{
    return read(json, options.clockOrSystem());
}

ActionItemProposal ActionItemProposal::read(const Json &json, const Clock &clock)
{
    const JsonReader reader(json);
    ActionItemProposal proposal;
    proposal.id = reader.required<QUuid>("id");
    proposal.userId = reader.required<QUuid>("user_id");
    proposal.entryId = reader.required<QUuid>("entry_id");
    proposal.title = reader.required<QString>("title");
    proposal.description = reader.optional<QString>("description");
    proposal.assignedTo = reader.optional<QString>("assigned_to");
    proposal.ownerIsUser = reader.valueOr<bool>("owner_is_user", false);
    proposal.confidence = reader.optional<double>("confidence");
    proposal.status = reader.valueOr<ActionItemProposalStatus>("status", ActionItemProposalStatus::pending);
    proposal.taskId = reader.optional<QUuid>("task_id");
    proposal.suggestedQuadrantRaw = reader.optional<QString>("suggested_quadrant");
    if (const auto day = dateText(reader, "suggested_due_date"))
        proposal.suggestedDueDate = DateCoding::parseDay(*day);
    // An absent or unparsed creation time becomes the clock's current time, so reading the same
    // row twice can give proposals that compare unequal. The review time below has no such
    // fallback and stays empty.
    proposal.createdAt = readDateTime(dateText(reader, "created_at")).value_or(clock.now());
    proposal.reviewedAt = readDateTime(dateText(reader, "reviewed_at"));
    return proposal;
}

} // namespace quorvel
