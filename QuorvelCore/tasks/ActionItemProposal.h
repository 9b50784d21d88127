#pragma once

#include "support/Clock.h"
#include "support/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace quorvel {

enum class ActionItemProposalStatus { pending, approved, dismissed };

QString toString(ActionItemProposalStatus status);
std::optional<ActionItemProposalStatus> parseActionItemProposalStatus(QStringView text);

template<>
struct JsonValueCoding<ActionItemProposalStatus>
    : TextEnumJsonCoding<ActionItemProposalStatus, parseActionItemProposalStatus, toString>
{
};

// A task proposed from a note, awaiting the user's review; coded as a row of action_item_proposals.
struct ActionItemProposal
{
    QUuid id;
    QUuid userId;
    QUuid entryId;
    QString title;
    std::optional<QString> description;
    std::optional<QString> assignedTo;
    bool ownerIsUser = false;
    std::optional<QString> suggestedQuadrantRaw;
    std::optional<QDateTime> suggestedDueDate;
    std::optional<double> confidence;
    ActionItemProposalStatus status = ActionItemProposalStatus::pending;
    std::optional<QUuid> taskId;
    std::optional<QDateTime> reviewedAt;
    QDateTime createdAt;

    // Dates are written in the coder's date form; reading takes texts in the row's own forms.
    Json toJson(const JsonOptions &options = {}) const;
    static ActionItemProposal fromJson(const Json &json, const JsonOptions &options = {});
    static ActionItemProposal read(const Json &json, const Clock &clock);

    friend bool operator==(const ActionItemProposal &, const ActionItemProposal &) = default;
};

} // namespace quorvel
