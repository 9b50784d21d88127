/*
 * Presents the focus brief's model to its card: it picks one body state from the model's flags,
 * flattens priorities and drift messages for the page, and passes the user's actions on as
 * detached coroutines. Results don't return through those calls but through the model's change
 * signals, which are folded into a busy signal and a content signal. Only the expanded flag is
 * kept here; the rest is read from the model at each call.
 */
#include "FocusBriefCardState.h"

#include "gateway/SupabaseService.h"
#include "planning/MacFocusBriefViewModel.h"
#include "support/Clock.h"
#include "support/FireAndForget.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

FocusBriefCardState::FocusBriefCardState(QObject *parent)
    : FocusBriefCardState(SupabaseService::shared(), std::nullopt, parent)
{
}

FocusBriefCardState::FocusBriefCardState(SupabaseService &service, std::optional<QTimeZone> zone, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_model(std::make_unique<MacFocusBriefViewModel>(service, std::move(zone)))
{
    // Loading touches both signals because it also helps choose the body: with no brief yet, its
    // start and end switch the card to and from the loading state.
    connect(m_model.get(), &MacFocusBriefViewModel::isLoadingChanged, this, [this] {
        Q_EMIT busyChanged();
        Q_EMIT contentChanged();
    });
    // Regenerating isn't an input to the body, so only the busy state is announced and the present
    // content stays up.
    connect(m_model.get(), &MacFocusBriefViewModel::isRegeneratingChanged, this, &FocusBriefCardState::busyChanged);
    connect(m_model.get(), &MacFocusBriefViewModel::briefChanged, this, &FocusBriefCardState::contentChanged);
    // The user's focus decides whether the confirmation banner shows, so it counts as content.
    connect(m_model.get(), &MacFocusBriefViewModel::userFocusChanged, this, &FocusBriefCardState::contentChanged);
}

FocusBriefCardState::~FocusBriefCardState() = default;

// The order of the tests matters. A brief at hand keeps showing during a reload, and priorities
// count only once the brief is known to be today's. For example, loading with yesterday's brief
// gives stale, while today's brief with zero visible priorities gives allDone.
FocusBriefCardState::Body FocusBriefCardState::bodyFor(bool isLoading, bool hasBrief, bool isBriefForToday,
                                                       qsizetype visiblePriorities)
{
    if (isLoading && !hasBrief)
        return Body::loading;
    if (!isBriefForToday)
        return hasBrief ? Body::stale : Body::noBrief;
    return visiblePriorities > 0 ? Body::priorities : Body::allDone;
}

QString FocusBriefCardState::bodyName(Body body)
{
    switch (body) {
    case Body::loading: return u"loading"_s;
    case Body::noBrief: return u"noBrief"_s;
    case Body::stale: return u"stale"_s;
    case Body::priorities: return u"priorities"_s;
    case Body::allDone: return u"allDone"_s;
    }
    // Reached only by a value outside the named states.
    return {};
}

bool FocusBriefCardState::showsBanner(const std::optional<UserFocus> &focus, const QDateTime &now)
{
    // An absent focus ends the test at once. Otherwise it must be an automatic draft that still
    // needs confirming at the given time; passing the time in keeps the rule free of any clock.
    return focus && focus->autoDraft && focus->needsConfirmation(now);
}

void FocusBriefCardState::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    Q_EMIT expandedChanged();
}

bool FocusBriefCardState::isLoading() const
{
    return m_model->isLoading();
}

bool FocusBriefCardState::isRegenerating() const
{
    return m_model->isRegenerating();
}

bool FocusBriefCardState::hasBrief() const
{
    return m_model->hasBrief();
}

FocusBriefCardState::Body FocusBriefCardState::body() const
{
    return bodyFor(m_model->isLoading(), m_model->hasBrief(), m_model->isBriefForToday(),
                   m_model->visiblePriorities().size());
}

QString FocusBriefCardState::missingText() const
{
    // Meant for the two bodies without a current brief. It looks only at whether a brief exists,
    // not at its date.
    return m_model->hasBrief() ? staleText : noBriefText;
}

QVariantList FocusBriefCardState::priorities() const
{
    QVariantList rows;
    // A missing reason or venture becomes an empty string, so each row has the same five keys. The
    // ids given here are the ones that dismiss takes back.
    for (const FocusPriority &priority : m_model->visiblePriorities())
        rows.append(QVariantMap{{u"id"_s, priority.id},
                                {u"rank"_s, priority.rank},
                                {u"title"_s, priority.title},
                                {u"why"_s, priority.why.value_or(QString())},
                                {u"venture"_s, priority.venture.value_or(QString())}});
    return rows;
}

QStringList FocusBriefCardState::driftMessages() const
{
    QStringList messages;
    // Without a brief the list is simply empty.
    if (m_model->brief())
        for (const DriftFlag &flag : m_model->brief()->content.driftFlags)
            messages.append(flag.message);
    return messages;
}

bool FocusBriefCardState::showsBanner() const
{
    // Uses the service's clock, so the banner follows the same time source as the service.
    return showsBanner(m_model->userFocus(), m_service.clock().now());
}

void FocusBriefCardState::appear()
{
    // Each appearance asks the model to load; no check is made here for a brief already held.
    fireAndForget(m_model->load(), u"focus brief load"_s);
}

void FocusBriefCardState::regenerate()
{
    fireAndForget(m_model->regenerate(), u"focus brief regenerate"_s);
}

void FocusBriefCardState::dismiss(const QString &priorityId)
{
    // The row isn't removed here. It goes when the model's visible priorities change and the
    // content is read again.
    fireAndForget(m_model->dismissPriority(priorityId), u"focus brief dismiss"_s);
}

void FocusBriefCardState::confirm()
{
    fireAndForget(m_model->confirmDraft(), u"focus brief confirm"_s);
}

} // namespace quorvel
