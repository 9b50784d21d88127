/*
 * Holds the signed-in account's daily brief and focus in memory and refreshes them through a
 * FocusBriefGateway created for each operation. load and regenerate run the two reads in turn, and
 * a read ends in setBrief or setUserFocus, which store the value and signal it. The object can be
 * destroyed during a wait, so each coroutine keeps a QPointer to itself and tests it before
 * touching members again. dismissPriority changes the shown brief first and merges the backend's
 * answer later, while confirmDraft writes first and then re-reads.
 */
#include "planning/MacFocusBriefViewModel.h"

#include "gateway/SupabaseService.h"
#include "planning/FocusBriefGateway.h"
#include "support/Clock.h"

#include <algorithm>

namespace quorvel {

MacFocusBriefViewModel::MacFocusBriefViewModel(SupabaseService &service, std::optional<QTimeZone> zone, QObject *parent)
    : QObject(parent)
    , m_service(&service)
    , m_zone(std::move(zone))
{
    // Another account never sees this one's brief or focus.
    connect(&service, &SupabaseService::currentUserIdChanged, this, [this] {
        // A read still waiting when the account changes finds another number on resuming and drops
        // its result, so it cannot put the old account's data back after the clearing below.
        ++m_accountGeneration;
        if (m_brief)
            setBrief(std::nullopt);
        if (m_userFocus)
            setUserFocus(std::nullopt);
    });
}

bool MacFocusBriefViewModel::isBriefForToday() const
{
    // m_service is a QPointer and turns null once the service is destroyed; there is no clock to
    // ask then.
    if (!m_brief || !m_service)
        return false;
    // The user's own day: a brief dated with the local day is today's from local midnight, wherever the
    // user is.
    const QTimeZone zone = m_zone.value_or(QTimeZone::systemTimeZone());
    // The conversion to the zone must come before date(): 23:30 UTC in a zone two hours ahead is
    // already the next day, and the brief must carry that day's text to match.
    const QDate today = m_service->clock().now().toTimeZone(zone).date();
    return m_brief->briefDate == today.toString(Qt::ISODate);
}

QList<FocusPriority> MacFocusBriefViewModel::visiblePriorities() const
{
    if (!m_brief)
        return {};
    QList<FocusPriority> visible;
    for (const FocusPriority &priority : m_brief->content.topPriorities)
        if (!m_brief->state.dismissedPriorityIds.contains(priority.id))
            visible.append(priority);
    // Sorting works on the copy, so the stored brief keeps its order. Ranks 2, 1, 2 for a, b, c
    // give b, a, c; a plain sort could swap a and c.
    std::stable_sort(visible.begin(), visible.end(),
                     [](const FocusPriority &a, const FocusPriority &b) { return a.rank < b.rank; });
    return visible;
}

QCoro::Task<> MacFocusBriefViewModel::readBrief()
{
    QPointer<MacFocusBriefViewModel> self = this;
    const int generation = m_accountGeneration;
    // Stays empty when the service is gone or the fetch throws, so the final setBrief then
    // replaces a brief already shown with none.
    std::optional<FocusBrief> brief;
    try {
        if (m_service) {
            FocusBriefGateway gateway(*m_service);
            QCoro::Task<std::optional<FocusBrief>> read = gateway.fetchFocusBrief(briefKind);
            brief = co_await std::move(read);
        }
    } catch (...) {
        brief.reset();
    }
    // The order of the tests matters: once the object is destroyed, m_accountGeneration may not be
    // read.
    if (self && generation == m_accountGeneration)
        setBrief(std::move(brief));
}

// Works as readBrief does, but with its own catch, so a failed focus read leaves the brief
// untouched.
QCoro::Task<> MacFocusBriefViewModel::readUserFocus()
{
    QPointer<MacFocusBriefViewModel> self = this;
    const int generation = m_accountGeneration;
    std::optional<UserFocus> focus;
    try {
        if (m_service) {
            FocusBriefGateway gateway(*m_service);
            QCoro::Task<std::optional<UserFocus>> read = gateway.fetchUserFocus();
            focus = co_await std::move(read);
        }
    } catch (...) {
        focus.reset();
    }
    if (self && generation == m_accountGeneration)
        setUserFocus(std::move(focus));
}

// Both reads catch what the gateway throws, so a failed read still gets to the lines that lower
// m_isLoading.
QCoro::Task<> MacFocusBriefViewModel::load()
{
    QPointer<MacFocusBriefViewModel> self = this;
    m_isLoading = true;
    Q_EMIT isLoadingChanged();
    co_await readBrief();
    if (!self)
        co_return;
    co_await readUserFocus();
    if (!self)
        co_return;
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
}

QCoro::Task<> MacFocusBriefViewModel::regenerate()
{
    QPointer<MacFocusBriefViewModel> self = this;
    m_isRegenerating = true;
    Q_EMIT isRegeneratingChanged();
    try {
        if (m_service) {
            FocusBriefGateway gateway(*m_service);
            // Generation hands back no brief, so it has to finish before readBrief can fetch the
            // new one.
            QCoro::Task<> generate = gateway.generateFocusBrief(briefKind);
            co_await std::move(generate);
        }
    } catch (...) {
        // A failed generation still re-reads: the latest stored brief is shown.
    }
    if (!self)
        co_return;
    co_await readBrief();
    if (!self)
        co_return;
    co_await readUserFocus();
    if (!self)
        co_return;
    m_isRegenerating = false;
    Q_EMIT isRegeneratingChanged();
}

// The id is taken by value because it is used after the coroutine may have suspended, when a
// caller's string could be gone.
QCoro::Task<> MacFocusBriefViewModel::dismissPriority(QString priorityId)
{
    if (!m_brief || !m_service)
        co_return;
    FocusBrief changed = *m_brief;
    if (!changed.state.dismissedPriorityIds.contains(priorityId))
        changed.state.dismissedPriorityIds.append(priorityId);
    // Taken before changed is moved from; after the wait it tells whether the same brief is still
    // shown.
    const QUuid briefId = changed.id;
    setBrief(std::move(changed));
    QPointer<MacFocusBriefViewModel> self = this;
    std::optional<FocusBriefState> stored;
    try {
        FocusBriefGateway gateway(*m_service);
        QCoro::Task<FocusBriefState> write = gateway.dismissFocusPriority(briefId, priorityId);
        stored = co_await std::move(write);
    } catch (...) {
        // The local change stays; the next load shows what the backend kept.
    }
    // The state written holds what another device dismissed too; a dismissal made here meanwhile stays.
    if (!self || !stored || !m_brief || m_brief->id != briefId)
        co_return;
    // Copied afresh from m_brief, since another dismissal may have changed it during the wait.
    FocusBrief shown = *m_brief;
    // Builds the union of both lists: stored [a, c] and shown [a, b] become [a, c, b].
    for (const QString &id : shown.state.dismissedPriorityIds)
        if (!stored->dismissedPriorityIds.contains(id))
            stored->dismissedPriorityIds.append(id);
    shown.state.dismissedPriorityIds = stored->dismissedPriorityIds;
    setBrief(std::move(shown));
}

QCoro::Task<> MacFocusBriefViewModel::confirmDraft()
{
    QPointer<MacFocusBriefViewModel> self = this;
    // Without a draft there is nothing to confirm, so neither the write nor the re-read happens.
    if (!m_userFocus || !m_userFocus->autoDraft || !m_service)
        co_return;
    const UserFocusDraft draft = *m_userFocus->autoDraft;
    try {
        FocusBriefGateway gateway(*m_service);
        // Over the focus as it was read: one confirmed elsewhere meanwhile is refused and read below.
        QCoro::Task<> save = gateway.saveUserFocus(draft.ventures, draft.goals, *m_userFocus);
        co_await std::move(save);
    } catch (...) {
        // A failed confirmation still re-reads the focus.
    }
    if (!self)
        co_return;
    co_await readUserFocus();
}

void MacFocusBriefViewModel::setBrief(std::optional<FocusBrief> brief)
{
    m_brief = std::move(brief);
    Q_EMIT briefChanged();
}

void MacFocusBriefViewModel::setUserFocus(std::optional<UserFocus> focus)
{
    m_userFocus = std::move(focus);
    Q_EMIT userFocusChanged();
}

} // namespace quorvel
