#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace quorvel {

// What the sign-in screen asks of the backend; each returns or throws.
struct SignInActions
{
    std::function<QCoro::Task<>(QString email, bool shouldCreateUser)> sendEmailCode;
    std::function<QCoro::Task<>(QString email, QString code)> verifyEmailCode;
    // Return once the provider's page was handed to the browser.
    std::function<QCoro::Task<>()> signInWithAppleInBrowser;
    std::function<QCoro::Task<>()> signInWithGoogleInBrowser;
    // Dictated words can reach other programs on this desktop; none: they can.
    std::function<bool()> typesIntoOtherPrograms = {};

    // The app's: e-mail codes and browser sign-in over SupabaseService::shared().
    static SignInActions app();
};

// The sign-in and create-account screen's state while nobody is signed in (QML: SignInView.qml over
// SignInViewState). It never leaves by itself: the gateway publishes the signed-in user and the root view
// replaces it.
class SignInView : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SignInViewState)
    Q_PROPERTY(Mode mode READ mode NOTIFY changed)
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE sanitizeCode NOTIFY changed)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool didResend READ didResend NOTIFY changed)
    Q_PROPERTY(bool isWaitingForBrowser READ isWaitingForBrowser NOTIFY changed)
    Q_PROPERTY(QString browserProvider READ browserProvider NOTIFY changed)
    Q_PROPERTY(bool isValidEmail READ isValidEmail NOTIFY changed)
    Q_PROPERTY(bool canVerify READ canVerify NOTIFY changed)
    Q_PROPERTY(QString symbolName READ symbolName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString emailButtonText READ emailButtonText NOTIFY changed)
    Q_PROPERTY(QString resendButtonText READ resendButtonText NOTIFY changed)
    Q_PROPERTY(QString browserWaitingText READ browserWaitingText NOTIFY changed)

public:
    enum class Mode { signIn, createAccount };
    Q_ENUM(Mode)
    enum class Phase { choose, email, confirmNew, code };
    Q_ENUM(Phase)

    // The app's actions (QML creates it this way).
    explicit SignInView(QObject *parent = nullptr);
    explicit SignInView(SignInActions actions, QObject *parent = nullptr);

    Mode mode() const { return m_mode; }
    Phase phase() const { return m_phase; }
    // "choose", "email", "confirmNew" or "code", for QML.
    QString phaseName() const;
    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    const QString &code() const { return m_code; }
    bool isWorking() const { return m_isWorking; }
    QString errorMessage() const { return m_errorMessage; }
    bool didResend() const { return m_didResend; }
    bool isWaitingForBrowser() const { return m_isWaitingForBrowser; }
    const QString &browserProvider() const { return m_browserProvider; }

    // Trimmed; an at sign that is not first, and a full stop somewhere after the first at sign.
    static bool isValidEmail(const QString &email);
    bool isValidEmail() const { return isValidEmail(m_email); }
    bool canVerify() const;
    QString symbolName() const;
    QString title() const;
    QString subtitle() const;
    QString emailButtonText() const;
    QString resendButtonText() const;
    QString browserWaitingText() const;

    void chooseMode(Mode mode);
    Q_INVOKABLE void chooseCreateAccount() { chooseMode(Mode::createAccount); }
    Q_INVOKABLE void chooseSignIn() { chooseMode(Mode::signIn); }
    Q_INVOKABLE void submitEmail();
    Q_INVOKABLE void backToChoose();
    Q_INVOKABLE void changeEmail();
    Q_INVOKABLE void useDifferentEmail();
    Q_INVOKABLE void confirmCreateAccount() { requestCode(false); }
    Q_INVOKABLE void resendCode() { requestCode(true); }
    Q_INVOKABLE void verifyCode();
    // Keeps only characters with a numeric value; six of them start a verification.
    Q_INVOKABLE void sanitizeCode(const QString &text);
    Q_INVOKABLE void continueWithApple();
    Q_INVOKABLE void continueWithGoogle();

    // The wording of a failed code request or verification.
    QString friendlyMessage(const QString &description) const;

    QCoro::Task<> sendCode(bool resend);
    QCoro::Task<> verify();

Q_SIGNALS:
    void changed();
    // Intent: put the keyboard focus into that field.
    void focusEmailField();
    void focusCodeField();

private:
    void requestCode(bool resend);
    void startBrowserSignIn(const QString &provider, std::function<QCoro::Task<>()> operation);
    QCoro::Task<> awaitBrowser(QString provider, std::function<QCoro::Task<>()> operation);

    SignInActions m_actions;
    Mode m_mode = Mode::signIn;
    Phase m_phase = Phase::choose;
    QString m_email;
    QString m_code;
    bool m_isWorking = false;
    QString m_errorMessage;
    bool m_didResend = false;
    bool m_isWaitingForBrowser = false;
    QString m_browserProvider;
};

} // namespace quorvel
