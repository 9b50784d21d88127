/*
 * Derives what a pill shows from the strip state of a shared model, and opens or closes that
 * model's popover. The open flag lives in the model, so a change made by any holder of the model
 * comes back through popoverOpenChanged, which also notes the time of closing for toggle. Texts
 * and flags are worked out from a fresh summary on each read; the signals only tell QML when to
 * read again.
 */
#include "MacActionsPillState.h"

#include "MacEntryActionsModel.h"

namespace quorvel {

MacActionsPillState::MacActionsPillState(QObject *parent)
    : QObject(parent)
{
}

MacEntryActionsModel *MacActionsPillState::model() const
{
    return m_model;
}

void MacActionsPillState::setModel(MacEntryActionsModel *model)
{
    if (m_model == model)
        return;
    // Without this the old model would go on triggering this object's signals and its closing
    // time.
    if (m_model)
        m_model->disconnect(this);
    m_model = model;
    // Start from the new model's own popover state and drop the old closing time, so a close seen
    // on the previous model cannot swallow a click on this one.
    m_wasPresented = model && model->isPopoverOpen();
    m_closedAt.reset();
    if (model) {
        connect(model, &MacEntryActionsModel::stripChanged, this, &MacActionsPillState::summaryChanged);
        connect(model, &MacEntryActionsModel::isPopoverOpenChanged, this, &MacActionsPillState::popoverOpenChanged);
    }
    Q_EMIT modelChanged();
    Q_EMIT summaryChanged();
    Q_EMIT hiddenChanged();
}

void MacActionsPillState::setIsOwner(bool owner)
{
    m_isOwner = owner;
    Q_EMIT summaryChanged();
}

void MacActionsPillState::setIsHidden(bool hidden)
{
    if (m_isHidden == hidden)
        return;
    m_isHidden = hidden;
    Q_EMIT hiddenChanged();
}

bool MacActionsPillState::isPresented() const
{
    return m_model && m_model->isPopoverOpen();
}

void MacActionsPillState::setIsPresented(bool presented)
{
    if (m_model)
        m_model->setIsPopoverOpen(presented);
}

TuvoPillSummary MacActionsPillState::summary() const
{
    return TuvoPillSummary(m_model ? m_model->controller().state() : TuvoStripState::empty, false);
}

bool MacActionsPillState::isShown() const
{
    return m_isOwner && summary().isVisible;
}

QString MacActionsPillState::compactHead() const
{
    // For a failure, compact text "2 failed" with text "failed" is cut at 2: the head is "2 " and
    // the tail "failed". In other cases, or when the text does not occur, the head is everything
    // and the tail is empty.
    const TuvoPillSummary s = summary();
    const QString compact = s.compactText();
    const std::optional<QString> text = s.text();
    if (!failed() || !text || text->isEmpty())
        return compact;
    const qsizetype at = compact.lastIndexOf(*text);
    return at < 0 ? compact : compact.left(at);
}

QString MacActionsPillState::compactTail() const
{
    const QString compact = summary().compactText();
    return compact.mid(compactHead().size());
}

bool MacActionsPillState::showsDot() const
{
    const auto kind = summary().attention.kind;
    return kind == TuvoPillSummary::Attention::Kind::waiting || kind == TuvoPillSummary::Attention::Kind::notificationsOff;
}

QString MacActionsPillState::lineFor(Layout layout) const
{
    const TuvoPillSummary s = summary();
    switch (layout) {
    case Layout::full: return s.pillLine();
    case Layout::compact: return QStringLiteral("\u2726 ") + s.compactText();
    case Layout::count: break;
    }
    QStringList parts{QStringLiteral("\u2726")};
    if (showsDot())
        parts.append(QStringLiteral("\u2022"));
    if (const QString count = s.countText(); !count.isEmpty())
        parts.append(count);
    return parts.join(u' ');
}

int MacActionsPillState::clearanceHeight() const
{
    // Room is kept for any strip that is not empty, whether or not the summary is visible: 32 + 8
    // = 40 for the owner, otherwise 0.
    const bool hasStrip = m_model && !m_model->controller().state().isEmpty();
    return m_isOwner && hasStrip ? pillHeight + slotPadding : 0;
}

MacActionsPillState::Layout MacActionsPillState::layoutFor(double available, double fullWidth, double compactWidth)
{
    // With 200 available, widths of 240 and 180 give compact. Count is the last resort and is
    // returned even if it does not fit either.
    if (fullWidth <= available)
        return Layout::full;
    if (compactWidth <= available)
        return Layout::compact;
    return Layout::count;
}

void MacActionsPillState::toggle()
{
    if (!m_model)
        return;
    if (m_model->isPopoverOpen()) {
        m_model->setIsPopoverOpen(false);
        return;
    }
    const Clock &clock = m_clock ? *m_clock : Clock::system();
    // The click that dismissed the popover by landing on the pill must not open it again.
    if (m_closedAt && clock.monotonic() - *m_closedAt < reopenGuard) {
        // The guard is used up by one click: after a close, a click at 120 ms is ignored and the
        // next one opens. A click at exactly 300 ms opens too.
        m_closedAt.reset();
        return;
    }
    m_model->setIsPopoverOpen(true);
}

void MacActionsPillState::popoverOpenChanged()
{
    const bool presented = isPresented();
    // The model signals even when the flag is set to the value it had, so the time is taken just
    // on the step from open to closed; a repeated close does not extend the guard.
    if (m_wasPresented && !presented)
        m_closedAt = (m_clock ? *m_clock : Clock::system()).monotonic();
    m_wasPresented = presented;
    Q_EMIT hiddenChanged();
}

} // namespace quorvel
