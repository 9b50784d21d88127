/*
 * Drives the sign-in screen as a small state machine: a mode (signing in or creating an account)
 * and a phase that runs from choosing to entering the code, with the texts derived from them. An
 * address goes through submitEmail to sendCode, which moves to the code phase on success; six
 * digits then start verify. m_isWorking lets one code request or verification run at a time, while
 * the browser path keeps its own waiting flag. The coroutines hold a QPointer to the view and
 * check it after waiting, before they touch any member.
 */
#include "SignInView.h"

#include "AppAccountServices.h"
#include "TextInsertionService.h"
#include "account/EmailSignIn.h"
#include "account/OAuthSignIn.h"
#include "support/FireAndForget.h"
#include "support/QuorvelError.h"

namespace quorvel {

namespace {

QString signInFailureText(const std::exception_ptr &error)
{
    return describeError(error, QStringLiteral("Something went wrong. Please try again."));
}

// Counts code points, not UTF-16 units: a digit outside the basic plane takes two QChars but
// counts as one, so six characters are six in any script.
qsizetype codeCharacterCount(const QString &text)
{
    return text.toUcs4().size();
}

} // namespace

SignInActions SignInActions::app()
{
    // The account services are looked up when an action runs, so building this struct creates none
    // of them.
    SignInActions actions;
    actions.sendEmailCode = [](QString email, bool create) { return appEmailSignIn().sendEmailCode(std::move(email), create); };
    actions.verifyEmailCode = [](QString email, QString code) {
        return appEmailSignIn().verifyEmailCode(std::move(email), std::move(code));
    };
    actions.signInWithAppleInBrowser = [] { return appOAuthSignIn().signInWithAppleInBrowser(); };
    actions.signInWithGoogleInBrowser = [] { return appOAuthSignIn().signInWithGoogle(); };
    actions.typesIntoOtherPrograms = [] { return TextInsertionService::shared().typesIntoOtherPrograms(); };
    return actions;
}

SignInView::SignInView(QObject *parent)
    : SignInView(SignInActions::app(), parent)
{
    // The portal's answer changes what the line says dictation does.
    connect(&TextInsertionService::shared(), &TextInsertionService::portalTypingChanged, this, &SignInView::changed);
}

SignInView::SignInView(SignInActions actions, QObject *parent)
    : QObject(parent)
    , m_actions(std::move(actions))
{
}

void SignInView::setEmail(const QString &email)
{
    m_email = email;
    Q_EMIT changed();
}

bool SignInView::isValidEmail(const QString &email)
{
    const QString trimmed = email.trimmed();
    const qsizetype at = trimmed.indexOf(u'@');
    if (at <= 0)
        return false;
    return trimmed.mid(at + 1).contains(u'.');
}

bool SignInView::canVerify() const
{
    // Six or more will do here, while sanitizeCode starts by itself at exactly six; a longer code
    // goes out only through verifyCode.
    return !m_isWorking && codeCharacterCount(m_code) >= 6;
}

QString SignInView::phaseName() const
{
    switch (m_phase) {
    case Phase::choose: return QStringLiteral("choose");
    case Phase::email: return QStringLiteral("email");
    case Phase::confirmNew: return QStringLiteral("confirmNew");
    case Phase::code: return QStringLiteral("code");
    }
    return {};
}

QString SignInView::symbolName() const
{
    switch (m_phase) {
    case Phase::choose:
    case Phase::email: return QStringLiteral("person.crop.circle.badge.checkmark");
    case Phase::confirmNew: return QStringLiteral("questionmark.circle");
    case Phase::code: return QStringLiteral("envelope.badge");
    }
    return {};
}

QString SignInView::title() const
{
    switch (m_phase) {
    case Phase::choose: return QStringLiteral("Welcome to Tuvo");
    case Phase::email:
        return m_mode == Mode::signIn ? QStringLiteral("Sign in to Tuvo") : QStringLiteral("Create your account");
    case Phase::confirmNew: return QStringLiteral("Is that right?");
    case Phase::code: return QStringLiteral("Check your email");
    }
    return {};
}

QString SignInView::subtitle() const
{
    switch (m_phase) {
    case Phase::choose:
        // No promise of other programs where nothing types into them.
        if (m_actions.typesIntoOtherPrograms && !m_actions.typesIntoOtherPrograms())
            return QStringLiteral("Your Cortivane on the desktop. Dictate, and read everything you've captured on a screen "
                                  "bigger than your palm.");
        return QStringLiteral("Your Cortivane on the desktop. Dictate into any app, and read everything you've captured "
                              "on a screen bigger than your palm.");
    case Phase::email:
        return m_mode == Mode::signIn
                   ? QStringLiteral("Enter the email on your Tuvo account and we'll send a 6-digit code.")
                   : QStringLiteral("Enter your email and we'll send a 6-digit code. No password to pick.");
    case Phase::confirmNew: return QStringLiteral("We'll create a brand-new Tuvo account for this address.");
    case Phase::code: return QStringLiteral("We sent a 6-digit code to ") + m_email + QStringLiteral(". Enter it below.");
    }
    return {};
}

QString SignInView::emailButtonText() const
{
    return m_mode == Mode::createAccount ? QStringLiteral("Continue") : QStringLiteral("Send code");
}

QString SignInView::resendButtonText() const
{
    return m_didResend ? QStringLiteral("Code re-sent") : QStringLiteral("Resend code");
}

QString SignInView::browserWaitingText() const
{
    return QStringLiteral("Finish signing in with ") + m_browserProvider
           + QStringLiteral(" in your browser — this window will follow along.");
}

void SignInView::chooseMode(Mode mode)
{
    m_mode = mode;
    m_phase = Phase::email;
    m_errorMessage.clear();
    Q_EMIT changed();
    Q_EMIT focusEmailField();
}

void SignInView::submitEmail()
{
    if (!isValidEmail() || m_isWorking)
        return;
    // A new account is confirmed before anything is sent, and confirmCreateAccount then requests
    // the code. Signing in requests it at once.
    if (m_mode == Mode::createAccount) {
        m_phase = Phase::confirmNew;
        m_errorMessage.clear();
        Q_EMIT changed();
        return;
    }
    requestCode(false);
}

void SignInView::backToChoose()
{
    m_phase = Phase::choose;
    m_errorMessage.clear();
    Q_EMIT changed();
}

void SignInView::changeEmail()
{
    m_phase = Phase::email;
    Q_EMIT changed();
    Q_EMIT focusEmailField();
}

void SignInView::useDifferentEmail()
{
    m_phase = Phase::email;
    // The code and the re-sent mark belong to the address they were made for, so both go with it.
    m_code.clear();
    m_errorMessage.clear();
    m_didResend = false;
    Q_EMIT changed();
    Q_EMIT focusEmailField();
}

void SignInView::requestCode(bool resend)
{
    // QCoro tasks run at once up to their first suspension, so while a request is pending
    // m_isWorking is already set when this returns, and a second request ends at the guard in
    // sendCode.
    fireAndForget(sendCode(resend), QStringLiteral("SignInView"));
}

void SignInView::verifyCode()
{
    fireAndForget(verify(), QStringLiteral("SignInView"));
}

QCoro::Task<> SignInView::sendCode(bool resend)
{
    if (m_isWorking)
        co_return;
    QPointer<SignInView> self = this;
    m_isWorking = true;
    m_errorMessage.clear();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        // The mode, not the phase, decides whether an account may be created, so a resend asks for
        // the same as the first request.
        QCoro::Task<> sent = m_actions.sendEmailCode(m_email, m_mode == Mode::createAccount);
        co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        m_phase = Phase::code;
        if (resend)
            m_didResend = true;
        m_isWorking = false;
        Q_EMIT changed();
        Q_EMIT focusCodeField();
        co_return;
    }
    // A failure on the confirmation step returns to the address, where it can be corrected; a
    // failed resend stays in the code phase.
    if (m_phase == Phase::confirmNew)
        m_phase = Phase::email;
    m_errorMessage = friendlyMessage(signInFailureText(failure));
    m_isWorking = false;
    Q_EMIT changed();
}

QCoro::Task<> SignInView::verify()
{
    if (m_isWorking)
        co_return;
    QPointer<SignInView> self = this;
    m_isWorking = true;
    m_errorMessage.clear();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        QCoro::Task<> verified = m_actions.verifyEmailCode(m_email, m_code);
        co_await std::move(verified);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Success changes no phase here; a failure empties the code so that it can be entered afresh.
    if (failure) {
        m_code.clear();
        m_errorMessage = friendlyMessage(signInFailureText(failure));
    }
    m_isWorking = false;
    Q_EMIT changed();
    if (failure)
        Q_EMIT focusCodeField();
}

void SignInView::sanitizeCode(const QString &text)
{
    // "12 34-56" becomes "123456" and starts a verification; "1234567" keeps its seven characters
    // and starts none. While one is already running, the text is stored and nothing is started.
    QString filtered;
    for (char32_t c : text.toUcs4())
        if (QChar::isNumber(c))
            filtered.append(QString::fromUcs4(&c, 1));
    m_code = filtered;
    Q_EMIT changed();
    if (codeCharacterCount(filtered) == 6 && !m_isWorking)
        verifyCode();
}

QString SignInView::friendlyMessage(const QString &description) const
{
    // Matching works on wording: "Token has expired or is invalid" contains "token has expired"
    // and gets the resend hint. Text that matches nothing is shown as it came, so a change in the
    // wording of the errors only loses the friendlier sentence.
    const QString lower = description.toLower();
    if (lower.contains(u"token has expired") || lower.contains(u"invalid token"))
        return QStringLiteral("That code didn't work. It may have expired — try Resend code.");
    if (lower.contains(u"signups not allowed") || lower.contains(u"user not found")
        || lower.contains(u"invalid login credentials")) {
        // While creating an account, advice to choose Create account would make no sense, so the
        // description falls through unchanged.
        if (m_mode == Mode::signIn)
            return QStringLiteral("No Tuvo account for ") + m_email
                   + QStringLiteral(". Check the spelling, or go back and choose Create account.");
    }
    return description;
}

void SignInView::continueWithApple()
{
    startBrowserSignIn(QStringLiteral("Apple"), m_actions.signInWithAppleInBrowser);
}

void SignInView::continueWithGoogle()
{
    startBrowserSignIn(QStringLiteral("Google"), m_actions.signInWithGoogleInBrowser);
}

void SignInView::startBrowserSignIn(const QString &provider, std::function<QCoro::Task<>()> operation)
{
    m_errorMessage.clear();
    m_browserProvider = provider;
    // Set before the task starts: awaitBrowser can fail without suspending, as it does for an
    // empty operation, and then clears the flag before fireAndForget returns. Set afterwards, the
    // flag would stay true beside the error.
    m_isWaitingForBrowser = true;
    Q_EMIT changed();
    fireAndForget(awaitBrowser(provider, std::move(operation)), QStringLiteral("SignInView"));
}

// Both parameters are taken by value so that they live in the coroutine frame; references to the
// caller's arguments could dangle after the first suspension, and a coroutine lambda's captures
// must outlive the task it started.
QCoro::Task<> SignInView::awaitBrowser(QString provider, std::function<QCoro::Task<>()> operation)
{
    QPointer<SignInView> self = this;
    std::exception_ptr failure;
    try {
        if (!operation)
            throw QuorvelError(QStringLiteral("This sign-in is not available."));
        QCoro::Task<> started = operation();
        co_await std::move(started);
    } catch (...) {
        failure = std::current_exception();
    }
    // Success leaves m_isWaitingForBrowser set, because the operation returns once the page is
    // handed over, not when the user has signed in.
    if (!self || !failure)
        co_return;
    m_isWaitingForBrowser = false;
    m_errorMessage = QStringLiteral("Couldn't start ") + provider + QStringLiteral(" sign-in: ") + signInFailureText(failure);
    Q_EMIT changed();
}

} // namespace quorvel
