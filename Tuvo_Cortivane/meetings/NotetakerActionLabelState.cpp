/*
 * Derives a label's look, from symbol and text to spacing and tone, from a single stored dispatch
 * state. The two property setters change one part of a copy and hand it to `setState`, the one
 * place that stores the state and emits `changed`. The getters switch on the kind and keep nothing
 * of their own, so the parts of the label cannot disagree.
 */
#include "NotetakerActionLabelState.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
using NotetakerDispatchKind = UpcomingMeetingService::DispatchState::Kind;
}

NotetakerActionLabelState::NotetakerActionLabelState(QObject *parent)
    : QObject(parent)
{
}

void NotetakerActionLabelState::setState(const UpcomingMeetingService::DispatchState &state)
{
    // An equal state emits nothing, which spares the bindings a refresh and stops a two-way
    // binding from looping.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT changed();
}

QString NotetakerActionLabelState::dispatch() const
{
    switch (m_state.kind) {
    case NotetakerDispatchKind::idle:
        return u"idle"_s;
    case NotetakerDispatchKind::dispatching:
        return u"dispatching"_s;
    case NotetakerDispatchKind::sent:
        return u"sent"_s;
    case NotetakerDispatchKind::failed:
        return u"failed"_s;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return u"idle"_s;
}

// An unknown word counts as "idle". The message is kept, so `dispatch` and `message` may be set in
// either order with the same final state.
void NotetakerActionLabelState::setDispatch(const QString &dispatch)
{
    UpcomingMeetingService::DispatchState next = m_state;
    if (dispatch == u"dispatching")
        next.kind = NotetakerDispatchKind::dispatching;
    else if (dispatch == u"sent")
        next.kind = NotetakerDispatchKind::sent;
    else if (dispatch == u"failed")
        next.kind = NotetakerDispatchKind::failed;
    else
        next.kind = NotetakerDispatchKind::idle;
    setState(next);
}

void NotetakerActionLabelState::setMessage(const QString &message)
{
    UpcomingMeetingService::DispatchState next = m_state;
    next.message = message;
    setState(next);
}

bool NotetakerActionLabelState::showsIdle() const
{
    return m_state.kind == NotetakerDispatchKind::idle;
}

bool NotetakerActionLabelState::showsSpinner() const
{
    return m_state.kind == NotetakerDispatchKind::dispatching;
}

QString NotetakerActionLabelState::symbol() const
{
    switch (m_state.kind) {
    case NotetakerDispatchKind::sent:
        return u"checkmark.circle.fill"_s;
    case NotetakerDispatchKind::failed:
        return u"exclamationmark.triangle.fill"_s;
    case NotetakerDispatchKind::idle:
    case NotetakerDispatchKind::dispatching:
        break;
    }
    // Idle shows the caller's own label and dispatching shows the spinner, so neither has a
    // symbol.
    return QString();
}

QString NotetakerActionLabelState::text() const
{
    switch (m_state.kind) {
    case NotetakerDispatchKind::dispatching:
        return tr("Dispatching…");
    case NotetakerDispatchKind::sent:
        return tr("Sent");
    case NotetakerDispatchKind::failed:
        return tr("Retry");
    case NotetakerDispatchKind::idle:
        break;
    }
    return QString();
}

int NotetakerActionLabelState::spacing() const
{
    switch (m_state.kind) {
    case NotetakerDispatchKind::dispatching:
        return 6;
    case NotetakerDispatchKind::sent:
        return 5;
    case NotetakerDispatchKind::failed:
        return 4;
    case NotetakerDispatchKind::idle:
        break;
    }
    return 0;
}

QString NotetakerActionLabelState::tone() const
{
    switch (m_state.kind) {
    case NotetakerDispatchKind::sent:
        return u"success"_s;
    case NotetakerDispatchKind::failed:
        return u"warning"_s;
    case NotetakerDispatchKind::idle:
    case NotetakerDispatchKind::dispatching:
        break;
    }
    return u"secondary"_s;
}

bool NotetakerActionLabelState::isBold() const
{
    return m_state.kind == NotetakerDispatchKind::sent || m_state.kind == NotetakerDispatchKind::failed;
}

// The message can outlast or precede a failure, so the kind decides: with "No link" set while idle
// the tooltip is empty, and it appears once the kind turns to failed.
QString NotetakerActionLabelState::toolTip() const
{
    return m_state.kind == NotetakerDispatchKind::failed ? m_state.message : QString();
}

} // namespace quorvel
