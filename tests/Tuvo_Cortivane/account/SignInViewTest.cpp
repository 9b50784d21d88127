/*
 * Drives the sign-in screen's model, SignInView, against a scripted backend, first alone and then
 * behind the real QML screen. A test sets the backend's answer, calls the view as the screen
 * would, lets the event loop run and then looks at the phase, the texts and the recorded requests.
 * The view starts at the choice screen and moves to the address, to a confirmation when an account
 * is being created, and to the code. The QML tests load the screen in a window, hand it the same
 * model and check what is shown and where typed keys go.
 */
#include "SignInView.h"
#include "shell/HiddenFocusGuard.h"
#include "Gate.h"
#include "QmlHarness.h"
#include "TaskRunner.h"
#include "backend/BackendError.h"
#include "support/QuorvelError.h"
#include "EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel {
namespace {

using Phase = SignInView::Phase;

// A backend that records what the screen asked for, answers with `failure` when set, and holds the code
// request at a gate while `holdSend` is set.
struct ScriptedSignIn
{
    struct SendCall
    {
        QString email;
        bool create;
    };
    QList<SendCall> sends;
    QList<QPair<QString, QString>> verifies;
    QStringList browsers;
    std::optional<QString> failure;
    std::optional<QString> browserFailure;
    bool holdSend = false;
    test::Gate sendGate;

    // The request is recorded before it can wait or fail, so held and refused requests count as
    // well. The failure is read after the gate, so a test may still choose it while the request is
    // held. The parameters are taken by value because the coroutine can outlive the caller's
    // strings.
    QCoro::Task<> send(QString email, bool create)
    {
        sends.append({email, create});
        if (holdSend)
            co_await sendGate;
        if (failure)
            throw QuorvelError(*failure);
    }
    QCoro::Task<> verify(QString email, QString code)
    {
        verifies.append({email, code});
        if (failure)
            throw QuorvelError(*failure);
        // With a co_return in its body this is a coroutine, so the error is kept in the task and
        // reaches the view when it awaits the result, not while it makes the call.
        co_return;
    }
    QCoro::Task<> browser(QString provider)
    {
        browsers.append(provider);
        if (browserFailure)
            throw QuorvelError(*browserFailure);
        co_return;
    }

    SignInActions actions()
    {
        // The order is fixed by position: send, verify, Apple, Google. The lambdas hold a pointer
        // to this object, which therefore has to outlive each view that is given them.
        return {[this](QString email, bool create) { return send(email, create); },
                [this](QString email, QString code) { return verify(email, code); },
                [this] { return browser(u"apple"_s); }, [this] { return browser(u"google"_s); }};
    }
};

class SignInViewTest : public ::testing::Test
{
protected:
    // Handles what is pending and returns without waiting. That is enough because the scripted
    // backend uses neither timers nor a network.
    static void settle() { QCoreApplication::processEvents(); }

    // Declared before the view, which takes its actions on construction, and so destroyed after
    // it.
    ScriptedSignIn backend;
    SignInView view{backend.actions()};
};

TEST(SignInEmailRuleTest, AnAtSignNotFirstAndAFullStopAfterIt)
{
    const QList<QPair<QString, bool>> cases{{u"ada@example.com"_s, true},
                                            {u"  ada@example.com \n"_s, true},
                                            {u"@example.com"_s, false},
                                            {u"ada@example"_s, false},
                                            {u"ada.lovelace@example"_s, false},
                                            {u"ada"_s, false},
                                            {u"a@b@c.d"_s, true},
                                            {u""_s, false}};
    for (const auto &[email, valid] : cases)
        EXPECT_EQ(SignInView::isValidEmail(email), valid) << email.toStdString();
}

TEST_F(SignInViewTest, CreatingAnAccountConfirmsTheAddressBeforeAnyRequest)
{
    EXPECT_EQ(view.title(), u"Welcome to Tuvo"_s);
    view.chooseCreateAccount();
    EXPECT_EQ(view.phase(), Phase::email);
    EXPECT_EQ(view.title(), u"Create your account"_s);
    EXPECT_EQ(view.emailButtonText(), u"Continue"_s);

    view.setEmail(u"ada@example"_s);
    view.submitEmail(); // invalid: nothing
    EXPECT_EQ(view.phase(), Phase::email);

    view.setEmail(u" ada@example.com "_s);
    view.submitEmail();
    EXPECT_EQ(view.phase(), Phase::confirmNew);
    EXPECT_EQ(view.title(), u"Is that right?"_s);
    EXPECT_TRUE(backend.sends.isEmpty());

    view.confirmCreateAccount();
    settle();
    ASSERT_EQ(backend.sends.size(), 1);
    EXPECT_EQ(backend.sends[0].email, u" ada@example.com "_s); // as typed: the gateway trims
    EXPECT_TRUE(backend.sends[0].create);
    EXPECT_EQ(view.phase(), Phase::code);
    // The address is shown as typed too: of the two blanks before it, one belongs to the sentence
    // and one to the address.
    EXPECT_EQ(view.subtitle(), u"We sent a 6-digit code to  ada@example.com . Enter it below."_s);
}

TEST_F(SignInViewTest, FailuresAreWordedForTheModeAndAFailedConfirmReturnsToTheAddress)
{
    view.chooseSignIn();
    view.setEmail(u"nobody@example.com"_s);
    backend.failure = u"Signups not allowed for otp"_s;
    view.submitEmail();
    settle();
    // When signing in, this refusal is taken to mean that the address has no account, so the view
    // puts its own sentence in place of the server's.
    EXPECT_EQ(view.errorMessage(),
              u"No Tuvo account for nobody@example.com. Check the spelling, or go back and choose Create account."_s);
    EXPECT_FALSE(backend.sends[0].create);

    // The same refusal while creating an account is shown as the server put it.
    view.chooseCreateAccount();
    EXPECT_TRUE(view.errorMessage().isEmpty());
    // Changing the mode kept the address. Had it been cleared, submitEmail would do nothing and no
    // confirmation would follow.
    view.submitEmail();
    view.confirmCreateAccount();
    settle();
    EXPECT_EQ(view.phase(), Phase::email);
    EXPECT_EQ(view.errorMessage(), u"Signups not allowed for otp"_s);
}

TEST_F(SignInViewTest, SixDigitsStartAVerificationAndAFailureEmptiesTheCode)
{
    view.chooseSignIn();
    view.setEmail(u"ada@example.com"_s);
    view.submitEmail();
    settle();
    ASSERT_EQ(view.phase(), Phase::code);

    view.sanitizeCode(u"12a"_s);
    EXPECT_EQ(view.code(), u"12"_s);
    EXPECT_FALSE(view.canVerify());
    backend.failure = u"Token has expired or is invalid"_s;
    // Dropping the blanks leaves exactly six digits, which starts the request without a call to
    // verifyCode. The failure therefore has to be set beforehand.
    view.sanitizeCode(u"12 34 56"_s); // pasted with blanks
    settle();
    ASSERT_EQ(backend.verifies.size(), 1);
    EXPECT_EQ(backend.verifies[0].second, u"123456"_s);
    EXPECT_EQ(view.code(), u""_s);
    EXPECT_EQ(view.errorMessage(), u"That code didn't work. It may have expired — try Resend code."_s);

    // Seven digits wait for Verify; Return with too few still asks the server.
    view.sanitizeCode(u"1234567"_s);
    settle();
    EXPECT_EQ(backend.verifies.size(), 1);
    EXPECT_TRUE(view.canVerify());
    view.verifyCode();
    settle();
    EXPECT_EQ(backend.verifies.last().second, u"1234567"_s);
    view.sanitizeCode(u"12"_s);
    view.verifyCode();
    settle();
    // One request for the six digits, one for the seven and one for the two make three. canVerify
    // was false for two digits, yet verifyCode does not hold them back.
    EXPECT_EQ(backend.verifies.size(), 3);

    // Digits of other scripts count as digits.
    view.sanitizeCode(u"١٢٣"_s);
    // They are also kept as typed, not turned into 0 to 9.
    EXPECT_EQ(view.code(), u"١٢٣"_s);
}

TEST_F(SignInViewTest, ARequestInFlightBlocksAnotherAndAResendIsMarkedOnlyWhenItWorked)
{
    view.chooseSignIn();
    view.setEmail(u"ada@example.com"_s);
    // Set before the first submit, so that the request stops at the gate and the view remains busy
    // until the release.
    backend.holdSend = true;
    view.submitEmail();
    settle();
    EXPECT_TRUE(view.isWorking());
    view.submitEmail(); // ignored while working
    view.resendCode();
    settle();
    // A second submit and a resend are both dropped, not queued: after the release below no
    // further request appears.
    EXPECT_EQ(backend.sends.size(), 1);
    backend.sendGate.release();
    settle();
    EXPECT_FALSE(view.isWorking());
    EXPECT_EQ(view.phase(), Phase::code);
    // The first code is not a resend, although it came through the same backend call.
    EXPECT_FALSE(view.didResend());

    backend.holdSend = false;
    backend.failure = u"Email rate limit exceeded"_s;
    view.resendCode();
    settle();
    // A failed resend leaves the user on the code screen with the button's text unchanged, ready
    // for another try.
    EXPECT_FALSE(view.didResend());
    EXPECT_EQ(view.phase(), Phase::code);
    EXPECT_EQ(view.resendButtonText(), u"Resend code"_s);

    backend.failure.reset();
    view.resendCode();
    settle();
    EXPECT_TRUE(view.didResend());
    EXPECT_EQ(view.resendButtonText(), u"Code re-sent"_s);

    view.useDifferentEmail();
    EXPECT_EQ(view.phase(), Phase::email);
    EXPECT_FALSE(view.didResend());
    EXPECT_TRUE(view.code().isEmpty());
}

TEST_F(SignInViewTest, ABrowserSignInWaitsUntilReplacedAndAFailedStartSaysWhy)
{
    view.continueWithGoogle();
    settle();
    EXPECT_EQ(backend.browsers, QStringList{u"google"_s});
    // The backend's task has already finished, but that only means the sign-in was started, so the
    // view goes on waiting.
    EXPECT_TRUE(view.isWaitingForBrowser());
    EXPECT_EQ(view.browserWaitingText(), u"Finish signing in with Google in your browser — this window will follow along."_s);

    backend.browserFailure = u"No browser could open the link."_s;
    // A new view has no wait left over from Google. It shares the backend, whose failure is read
    // at each call and so applies to it.
    SignInView other(backend.actions());
    other.continueWithApple();
    settle();
    EXPECT_FALSE(other.isWaitingForBrowser());
    EXPECT_EQ(other.errorMessage(), u"Couldn't start Apple sign-in: No browser could open the link."_s);
}

// Loads the screen in a window and gives it the model, which stays the caller's and has to outlive
// the harness's use of it. Returns null when no window appears, so callers check the result before
// using it.
QQuickWindow *loadSignIn(test::QmlHarness &harness, SignInView &model)
{
    harness.engine().addImportPath(u"qrc:/"_s);
    QQuickWindow *window = harness.loadInline(R"(
import TuvoCortivane
import TuvoCortivane.Account
import QtQuick
Window {
    width: 560; height: 620; visible: true
    property alias view: signIn
    SignInView { id: signIn; anchors.fill: parent }
}
)");
    // No window yet is not taken as a failure: the root object may still arrive, so wait up to
    // five seconds and then hand the window to the harness.
    if (!window) {
        if (!test::waitUntil([&] { return !harness.engine().rootObjects().isEmpty(); }, 5000))
            return nullptr;
        window = harness.adopt(qobject_cast<QQuickWindow *>(harness.engine().rootObjects().constLast()));
    }
    if (window)
        window->findChild<QQuickItem *>(u"signInView"_s)->setProperty("model", QVariant::fromValue(&model));
    return window;
}

TEST_F(SignInViewTest, TheScreenShowsEachPhaseWithItsTexts)
{
    test::QmlHarness harness;
    ASSERT_TRUE(loadSignIn(harness, view));
    // Both helpers use the item they find without a check, so they suit only items that already
    // exist. The phases not made yet are looked up with find alone.
    const auto text = [&](const char *name) { return harness.find(QString::fromLatin1(name))->property("text").toString(); };
    const auto visible = [&](const char *name) { return harness.findItem(QString::fromLatin1(name))->isVisible(); };

    EXPECT_EQ(text("signInTitle"), u"Welcome to Tuvo"_s);
    EXPECT_TRUE(visible("choosePhase"));
    for (const char *later : {"emailPhase", "confirmPhase", "codePhase"})
        EXPECT_EQ(harness.find(QString::fromLatin1(later)), nullptr) << later << " is made when it first shows";
    EXPECT_TRUE(harness.find(u"signInSymbol"_s)->property("known").toBool());
    for (const char *provider : {"appleButtonSymbol", "googleButtonSymbol"})
        EXPECT_TRUE(harness.find(QString::fromLatin1(provider))->property("known").toBool()) << provider << " carries its symbol";
    view.continueWithGoogle();
    settle();
    EXPECT_TRUE(visible("browserWaitingText"));
    EXPECT_FALSE(harness.findItem(u"googleButton"_s)->isEnabled());
    harness.saveGrab(u"sign-in-choose-waiting"_s);

    view.chooseSignIn();
    view.setEmail(u"ada.lovelace+notes@analytical-engine.example.com"_s);
    EXPECT_TRUE(visible("emailPhase"));
    EXPECT_EQ(text("sendCodeButton"), u"Send code"_s);
    EXPECT_TRUE(harness.findItem(u"sendCodeButton"_s)->isEnabled());
    harness.saveGrab(u"sign-in-email"_s);

    // The address set for signing in is still there, so submitting leads straight to the
    // confirmation.
    view.chooseCreateAccount();
    view.submitEmail();
    EXPECT_TRUE(visible("confirmPhase"));
    EXPECT_TRUE(harness.find(u"signInSymbol"_s)->property("known").toBool());
    harness.saveGrab(u"sign-in-confirm"_s);

    backend.failure = u"Email rate limit exceeded"_s;
    view.confirmCreateAccount();
    settle();
    EXPECT_EQ(text("signInError"), u"Email rate limit exceeded"_s);
    // Without this the next request would fail too and the code phase would never be reached.
    backend.failure.reset();
    view.chooseSignIn();
    view.submitEmail();
    settle();
    EXPECT_TRUE(visible("codePhase"));
    EXPECT_EQ(text("signInTitle"), u"Check your email"_s);
    backend.failure = u"Token has expired or is invalid"_s;
    // Six digits start the verification by themselves; its failure shows the error and empties the
    // field.
    view.sanitizeCode(u"000000"_s);
    settle();
    EXPECT_TRUE(visible("signInError"));
    EXPECT_EQ(text("codeField"), u""_s);
    harness.saveGrab(u"sign-in-code-error"_s);
}

// Keys typed after the address was taken go nowhere hidden: the e-mail field under "Is that right?" keeps
// the address as it was, and the code field under the choice screen stays empty. The guard is the app's, as
// main installs it for every window.
TEST_F(SignInViewTest, KeysTypedOverAHiddenFieldReachNoField)
{
    HiddenFocusGuard::install();
    test::QmlHarness harness;
    QQuickWindow *window = loadSignIn(harness, view);
    ASSERT_TRUE(window);
    // Key events reach an item only in a window that is shown and active, so both are arranged
    // before typing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->requestActivate();

    view.chooseCreateAccount();
    settle();
    // Keys are sent to the window, not to a field, so the window's focus decides who receives
    // them, as with real typing.
    const auto type = [window](const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window, *c);
    };
    QQuickItem *field = harness.findItem(u"emailField"_s);
    field->forceActiveFocus(Qt::MouseFocusReason);
    type("fresh.seen@example.com");
    // Shows that typed keys do reach the field while it is visible. Otherwise the checks below
    // would pass even if typing had no effect at all.
    ASSERT_EQ(view.email(), u"fresh.seen@example.com"_s);
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    ASSERT_EQ(view.phaseName(), u"confirmNew"_s);
    ASSERT_FALSE(field->isVisible());

    // A hidden field that still had the focus would now end in "com12345": six digits added and
    // one taken away by Backspace.
    type("123456");
    QTest::keyClick(window, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(view.email(), u"fresh.seen@example.com"_s);
    EXPECT_EQ(field->property("text").toString(), u"fresh.seen@example.com"_s);
    EXPECT_FALSE(field->hasActiveFocus());
    EXPECT_TRUE(backend.sends.isEmpty()) << "nothing was sent on the user's behalf";
}

} // namespace
} // namespace quorvel
