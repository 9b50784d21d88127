/*
 * Turns a refused reply into one error value whose sentence is fixed when it is built. fromReply
 * picks the kind from the reply's code or, failing that, its status, and the constructor looks up
 * the matching sentence.
 */
#include "assistant/TuvoActionsError.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString sentenceOf(TuvoActionsErrorKind kind, int status)
{
    switch (kind) {
    case TuvoActionsErrorKind::server: return u"Tuvo couldn't reach the server (%1)."_s.arg(status);
    case TuvoActionsErrorKind::notFound: return u"That action is no longer there."_s;
    case TuvoActionsErrorKind::conflict: return u"That action changed in the meantime. Try again."_s;
    case TuvoActionsErrorKind::changed: return u"Changed since. Open it to check."_s;
    case TuvoActionsErrorKind::badRequest: return u"Tuvo couldn't do that."_s;
    case TuvoActionsErrorKind::unauthorized: return u"Sign in again to let Tuvo do that."_s;
    case TuvoActionsErrorKind::disabled: return u"Tuvo Actions are paused right now. Try again later."_s;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

} // namespace

// The status is dropped for kinds other than server, so two conflicts compare equal however they
// arose.
TuvoActionsError::TuvoActionsError(TuvoActionsErrorKind kind, int status)
    : KindedError(kind, sentenceOf(kind, status))
    , m_status(kind == TuvoActionsErrorKind::server ? status : 0)
{
}

// An absent code equals none of these texts and falls through to the status, as an unknown one
// does. A 409 with "changed" gives changed; a bare 409 gives conflict.
TuvoActionsError TuvoActionsError::fromReply(int status, const std::optional<QString> &code)
{
    if (code == u"not_found")
        return notFound();
    if (code == u"conflict")
        return conflict();
    if (code == u"changed")
        return changed();
    if (code == u"bad_request")
        return badRequest();
    if (code == u"unauthorized")
        return unauthorized();
    if (code == u"disabled")
        return disabled();
    if (code == u"server_error")
        return server(status);
    switch (status) {
    case 400: return badRequest();
    case 401: return unauthorized();
    case 409: return conflict();
    case 503: return disabled();
    default: return server(status);
    }
}

} // namespace quorvel
