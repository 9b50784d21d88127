/*
 * Turns a meeting's proposals into finished rows for the tasks tab and passes review clicks back
 * to the meeting model by id. Nothing is cached: the watched signals of the model and setCanReview
 * end in contentChanged, after which the view reads status and sections again. Without a meeting
 * the texts and lists are empty and the clicks do nothing.
 */
#include "MacMeetingActionsTabState.h"

#include "MacMeetingModel.h"
#include "PageModelWatch.h"

#include <QtCore/QVariantMap>

namespace quorvel {

MacMeetingActionsTabState::MacMeetingActionsTabState(QObject *parent)
    : QObject(parent)
{
}

MacMeetingModel *MacMeetingActionsTabState::meeting() const
{
    return m_meeting;
}

void MacMeetingActionsTabState::setMeeting(MacMeetingModel *meeting)
{
    if (!watchModel(m_meeting, meeting, this,
                    {&MacMeetingModel::proposalsChanged, &MacMeetingModel::isLoadingChanged,
                     &MacMeetingModel::reviewingChanged, &MacMeetingModel::reviewErrorChanged,
                     &MacMeetingModel::loadErrorChanged},
                    &MacMeetingActionsTabState::contentChanged))
        return;
    Q_EMIT meetingChanged();
    Q_EMIT contentChanged();
}

void MacMeetingActionsTabState::setCanReview(bool canReview)
{
    m_canReview = canReview;
    Q_EMIT contentChanged();
}

QString MacMeetingActionsTabState::status() const
{
    // Proposals are looked at first, so rows already present keep the status line away: with two
    // proposals and a reload running, the status is "", not "loading".
    if (!m_meeting || !m_meeting->proposals().isEmpty())
        return {};
    if (m_meeting->isLoading())
        return QStringLiteral("loading");
    // "No action items" is what a load that succeeded says, never what a failed one leaves.
    return m_meeting->loadError() ? QStringLiteral("failed") : QStringLiteral("empty");
}

QString MacMeetingActionsTabState::loadError() const
{
    return m_meeting ? m_meeting->loadErrorText() : QString();
}

QString MacMeetingActionsTabState::reviewError() const
{
    return m_meeting ? m_meeting->reviewErrorText() : QString();
}

QVariantList MacMeetingActionsTabState::sections() const
{
    QVariantList sections;
    if (!m_meeting)
        return sections;
    // The table's order is the order of the sections. A proposal whose status has no line here
    // would appear in no section, so a new status needs its own line.
    const struct
    {
        ActionItemProposalStatus status;
        const char *title;
        const char *cell;
    } order[] = {
        {ActionItemProposalStatus::pending, "To review", "pending"},
        {ActionItemProposalStatus::approved, "In your tasks", "approved"},
        {ActionItemProposalStatus::dismissed, "Dismissed", ""},
    };
    // One pass over the proposals per section keeps the model's order inside it. Pending A,
    // approved B, pending C gives "To review" with A and C, then "In your tasks" with B;
    // "Dismissed" has no rows and is left out.
    for (const auto &section : order) {
        QVariantList rows;
        for (const ActionItemProposal &proposal : m_meeting->proposals()) {
            if (proposal.status != section.status)
                continue;
            QString cell;
            // Without the right to review, the cell stays empty. With it, the spinner takes the
            // place of the status's own cell, also on a dismissed row, whose cell is otherwise
            // empty.
            if (m_canReview)
                cell = m_meeting->isReviewing(proposal.id) ? QStringLiteral("spinner") : QString::fromLatin1(section.cell);
            // The id goes out as text without braces, and approve, dismiss and undo take an id as
            // text too. A missing assignee and an empty one both give empty text, so no row shows
            // a bare "For ".
            rows.append(QVariantMap{
                {QStringLiteral("id"), proposal.id.toString(QUuid::WithoutBraces)},
                {QStringLiteral("title"), proposal.title},
                {QStringLiteral("description"), proposal.description.value_or(QString())},
                {QStringLiteral("assignee"), proposal.assignedTo && !proposal.assignedTo->isEmpty()
                                                 ? QStringLiteral("For ") + *proposal.assignedTo
                                                 : QString()},
                {QStringLiteral("struck"), section.status == ActionItemProposalStatus::dismissed},
                {QStringLiteral("cell"), cell}});
        }
        if (!rows.isEmpty())
            sections.append(QVariantMap{{QStringLiteral("title"), QString::fromLatin1(section.title)},
                                        {QStringLiteral("rows"), rows}});
    }
    return sections;
}

void MacMeetingActionsTabState::approve(const QString &id)
{
    // The right is tested again here, as in dismiss and undo, because QML can call these methods
    // whatever the row's cell shows.
    if (m_meeting && m_canReview)
        m_meeting->approveProposal(id);
}

void MacMeetingActionsTabState::dismiss(const QString &id)
{
    if (m_meeting && m_canReview)
        m_meeting->dismissProposal(id);
}

void MacMeetingActionsTabState::undo(const QString &id)
{
    if (m_meeting && m_canReview)
        m_meeting->undoProposal(id);
}

} // namespace quorvel
