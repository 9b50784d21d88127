/*
 * Decides from the sign-in, the two texts and the submission state whether feedback can be sent
 * and what the line beside the button says. Nothing is remembered between calls, so the form can
 * ask again after each change. status() leans on canSend() and on the order of its own tests, each
 * of which narrows what the later ones can mean.
 */
#include "FeedbackFormRules.h"

#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel::FeedbackFormRules {

namespace {

qsizetype trimmedTitleLength(const QString &title)
{
    return graphemeCount(trimmedWhitespaceAndNewlines(title));
}

FeedbackStatus info(QString text)
{
    return {FeedbackStatus::Kind::label, std::move(text), u"info.circle"_s, FeedbackStatus::Tone::secondary};
}

} // namespace

bool canSend(bool signedIn, const QString &title, const QString &details, const FeedbackSubmitState &state)
{
    if (!signedIn || state.kind == FeedbackSubmitState::Kind::sending)
        return false;
    // The headline is measured as it will be sent, without outer whitespace: "  ab " counts 2 and
    // is refused.
    const qsizetype length = trimmedTitleLength(title);
    return length >= titleMinimum && length <= titleLimit && graphemeCount(details) <= detailsLimit;
}

FeedbackStatus status(bool signedIn, const QString &title, const QString &details, const FeedbackSubmitState &state)
{
    switch (state.kind) {
    case FeedbackSubmitState::Kind::failed:
        return {FeedbackStatus::Kind::label, state.message, u"exclamationmark.triangle"_s, FeedbackStatus::Tone::warning};
    case FeedbackSubmitState::Kind::sending: return {FeedbackStatus::Kind::progress, {}, {}, {}};
    case FeedbackSubmitState::Kind::sent:
        return state.duplicate ? FeedbackStatus{FeedbackStatus::Kind::label, u"You already sent this one"_s,
                                                u"checkmark.circle"_s, FeedbackStatus::Tone::secondary}
                               : FeedbackStatus{FeedbackStatus::Kind::label, u"Sent — thank you"_s,
                                                u"checkmark.circle.fill"_s, FeedbackStatus::Tone::secondary};
    case FeedbackSubmitState::Kind::idle: break;
    }
    if (canSend(signedIn, title, details, state))
        return {};
    // An untouched form gets no hint, even when signed out. Details are not trimmed here, so a
    // single space in them is enough to bring one up.
    if (trimmedWhitespaceAndNewlines(title).isEmpty() && details.isEmpty())
        return {};
    if (!signedIn)
        return info(u"Sign in to send feedback."_s);
    if (trimmedTitleLength(title) < titleMinimum)
        return info(u"Add a short headline to send"_s);
    // Reached by elimination: signed in, not sending and with at least 3 characters in the
    // headline, canSend() can only have failed on an upper limit, of the headline or the details.
    return info(u"That's a bit long to send"_s);
}

QString limited(const QString &text, int limit)
{
    // Most texts are far below the limit in UTF-16 units already, which bounds the characters too.
    if (text.size() <= limit)
        return text;
    // Having more units than the limit does not prove too many characters: 120 emoji of two units
    // each measure 240, yet all of them are kept at a limit of 120.
    return graphemePrefix(text, limit);
}

} // namespace quorvel::FeedbackFormRules
