/*
 * Holds the feedback form's texts and submission state, and sends them through a coroutine that
 * can outlive the form. The state goes from idle to sending, then through finish() to sent or
 * failed; editing the headline takes those two back to idle. The send button and status line are
 * computed from these members and the sign-in at each read, so a change to any of them has to be
 * followed by formChanged.
 */
#include "FeedbackFormState.h"

#include "gateway/SupabaseService.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"
#include "support/TextRules.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Only the app's own errors carry a sentence meant for the user; anything else gets the general one.
QString failureSentence(const std::exception_ptr &failure)
{
    // Rethrowing is how the type behind an exception_ptr is found out. The pointer must not be
    // null, which finish() checks first. An error with an empty sentence leaves its handler and
    // gets the general one below.
    try {
        std::rethrow_exception(failure);
    } catch (const QuorvelError &error) {
        if (!error.sentence().isEmpty())
            return error.sentence();
    } catch (...) {
    }
    return u"That didn't go through. Please try again."_s;
}

} // namespace

FeedbackFormState::FeedbackFormState(SupabaseService &gateway, QObject *parent)
    : FeedbackFormState(
          gateway,
          [](FeedbackService::Kind kind, QString title, QString body) {
              // Captures nothing of the form, so the copy held by a running submission stays
              // usable after the form is gone.
              return FeedbackService::shared().submit(kind, std::move(title), std::move(body));
          },
          parent)
{
}

FeedbackFormState::FeedbackFormState(SupabaseService &gateway, Submitter submit, QObject *parent)
    : QObject(parent)
    , m_gateway(&gateway)
    , m_submit(std::move(submit))
{
    // The sign-in enters both canSend() and status(), so a change of account counts as a change of
    // the form.
    connect(&gateway, &SupabaseService::currentUserChanged, this, &FeedbackFormState::formChanged);
}

QVariantList FeedbackFormState::kinds() const
{
    QVariantList kinds;
    // "value" is the name setKindName() accepts back; "label" is for display.
    for (FeedbackService::Kind kind : FeedbackService::allKinds())
        kinds.append(QVariantMap{{u"value"_s, FeedbackService::rawValue(kind)}, {u"label"_s, FeedbackService::title(kind)}});
    return kinds;
}

void FeedbackFormState::setKindName(const QString &name)
{
    for (FeedbackService::Kind kind : FeedbackService::allKinds()) {
        // An unknown name, or that of the present kind, changes nothing and emits nothing.
        if (FeedbackService::rawValue(kind) == name && kind != m_kind) {
            m_kind = kind;
            Q_EMIT kindChanged();
        }
    }
}

QString FeedbackFormState::titlePrompt() const
{
    return m_kind == FeedbackService::Kind::idea ? u"What should Tuvo do?"_s : u"What went wrong?"_s;
}

QString FeedbackFormState::detailsPlaceholder() const
{
    return m_kind == FeedbackService::Kind::idea ? u"Anything that helps us picture it (optional)"_s
                                                 : u"What you did, what you expected, what happened (optional)"_s;
}

bool FeedbackFormState::signedIn() const
{
    // The QPointer turns null if the gateway is destroyed first, which then counts as signed out.
    return m_gateway && m_gateway->currentUser().has_value();
}

bool FeedbackFormState::canSend() const
{
    return FeedbackFormRules::canSend(signedIn(), m_title, m_details, m_state);
}

QString FeedbackFormState::sendTitle() const
{
    return isSending() ? u"Sending…"_s : u"Send"_s;
}

FeedbackStatus FeedbackFormState::status() const
{
    return FeedbackFormRules::status(signedIn(), m_title, m_details, m_state);
}

QString FeedbackFormState::statusKind() const
{
    switch (status().kind) {
    case FeedbackStatus::Kind::none: return u"none"_s;
    case FeedbackStatus::Kind::progress: return u"progress"_s;
    case FeedbackStatus::Kind::label: return u"label"_s;
    }
    return u"none"_s;
}

void FeedbackFormState::editTitle(const QString &text)
{
    m_title = FeedbackFormRules::limited(text, FeedbackFormRules::titleLimit);
    // Always announced: a cut back to the text the field had before must still reach the field.
    Q_EMIT titleChanged();
    // A submission under way is left alone: going back to idle here would let canSend() allow a
    // second one beside it.
    if (m_state.kind == FeedbackSubmitState::Kind::sent || m_state.kind == FeedbackSubmitState::Kind::failed)
        m_state = FeedbackSubmitState::idle();
    Q_EMIT formChanged();
}

void FeedbackFormState::editDetails(const QString &text)
{
    // Unlike a headline edit, this leaves a confirmation or an error standing.
    m_details = FeedbackFormRules::limited(text, FeedbackFormRules::detailsLimit);
    Q_EMIT detailsChanged();
    Q_EMIT formChanged();
}

void FeedbackFormState::submit()
{
    // Checked here as well as by the button, so a second call during a submission does nothing.
    if (!canSend())
        return;
    // Set before the coroutine starts, because a submitter that finishes at once would otherwise
    // have its result overwritten by "sending".
    setState(FeedbackSubmitState::sending());
    // Only the copies sent are trimmed; the fields keep what was typed, ready for another try
    // after a failure.
    fireAndForget(run(this, m_submit, m_kind, trimmedWhitespaceAndNewlines(m_title),
                      trimmedWhitespaceAndNewlines(m_details)),
                  u"feedback submission"_s);
}

// Parameters by value: the form may close while the client works, and the submission still ends.
QCoro::Task<> FeedbackFormState::run(QPointer<FeedbackFormState> form, Submitter submit, FeedbackService::Kind kind,
                                     QString title, QString body)
{
    // The failure is kept as a value so that both outcomes reach the form through the same call
    // below.
    std::exception_ptr failure;
    bool isNew = false;
    try {
        isNew = co_await submit(kind, std::move(title), std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    // Null when the form was destroyed during the wait; the outcome is then dropped.
    if (form)
        form->finish(failure, isNew);
}

void FeedbackFormState::finish(std::exception_ptr failure, bool isNew)
{
    // The texts stay in place after a failure, and canSend() refuses only the sending state, so
    // the user can send again without typing anything.
    if (failure) {
        setState(FeedbackSubmitState::failed(failureSentence(failure)));
        return;
    }
    // Cleared as a whole: not an edit, so the confirmation stays until the next headline.
    m_title.clear();
    m_details.clear();
    Q_EMIT titleChanged();
    Q_EMIT detailsChanged();
    // The submitter answers true for a new report while the state records a duplicate, hence the
    // negation: false leads to "You already sent this one". Coming last, its formChanged has the
    // page read the emptied fields and the result together.
    setState(FeedbackSubmitState::sent(!isNew));
}

void FeedbackFormState::setState(FeedbackSubmitState state)
{
    m_state = std::move(state);
    Q_EMIT formChanged();
}

} // namespace quorvel
