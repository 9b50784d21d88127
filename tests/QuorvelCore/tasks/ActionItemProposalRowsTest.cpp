/*
 * Reads one complete proposal row through ActionItemProposal::read and pins how its nulls, due day
 * and timestamps arrive in the struct. A variant with a day-first date shows which form the reader
 * accepts, and a copy with a changed status shows that equality takes the status into account.
 */
#include "ManualClock.h"

#include "tasks/ActionItemProposal.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvel {
namespace {

Json proposalRow()
{
    return Json::parse(R"({"id":"b7c9d1e3-f5a7-4b9c-8d1e-3f5a7b9c1d2e","user_id":"2b4d6f80-1a3c-4e5f-8a7b-9c0d1e2f3a4b",
        "entry_id":"7d5e1c2a-0b3f-4e9d-8a61-2c4b6d8f0a1e","title":"Send the signed contract","description":null,
        "assigned_to":"Priya","owner_is_user":null,"suggested_quadrant":"do_first","suggested_due_date":"2026-03-12",
        "confidence":0.87,"status":"approved","task_id":"a3c5e7f9-1b2d-4f6a-8c0e-2d4f6a8c0e1b",
        "reviewed_at":"2026-03-10T14:22:09.718204+00:00","created_at":"2026-03-10T08:00:00.481516+00:00"})");
}

TEST(ActionItemProposalRows, aRealRowKeepsItsTimesAndTheDueDayIsUtcMidnight)
{
    test::ManualClock clock(QDateTime(QDate(2026, 3, 11), QTime(9, 0), Qt::UTC));
    const ActionItemProposal proposal = ActionItemProposal::read(proposalRow(), clock);
    EXPECT_FALSE(proposal.ownerIsUser);
    EXPECT_FALSE(proposal.description);
    EXPECT_EQ(proposal.status, ActionItemProposalStatus::approved);
    EXPECT_EQ(proposal.suggestedQuadrantRaw, u"do_first"_s);
    // Whatever the device's zone, the day reads as midnight UTC.
    EXPECT_EQ(proposal.suggestedDueDate, QDateTime(QDate(2026, 3, 12), QTime(0, 0), Qt::UTC));
    // The row holds 08:00:00.481516 and the value holds 481 ms: the microseconds are cut, not
    // rounded, which would give 482.
    EXPECT_EQ(proposal.createdAt, QDateTime(QDate(2026, 3, 10), QTime(8, 0, 0, 481), Qt::UTC));
    EXPECT_EQ(proposal.reviewedAt, QDateTime(QDate(2026, 3, 10), QTime(14, 22, 9, 718), Qt::UTC));

    Json dayFirst = proposalRow();
    // The year has to come first. A day in this form leaves the due date empty, and the row is
    // still read without a throw.
    dayFirst["suggested_due_date"] = "12/03/2026";
    EXPECT_FALSE(ActionItemProposal::read(dayFirst, clock).suggestedDueDate);

    ActionItemProposal dismissed = proposal;
    dismissed.status = ActionItemProposalStatus::dismissed;
    EXPECT_NE(dismissed, proposal);
}

} // namespace
} // namespace quorvel
