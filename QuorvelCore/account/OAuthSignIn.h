#pragma once

#include "backend/AuthSession.h"
#include "backend/BackendRequest.h"
#include "support/Logger.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class CalendarGateway;
class SupabaseService;

// Google and Apple sign-in: browser round trips with PKCE that come back as "quorvel://" callbacks,
// and the Apple identity-token sign-in. The pending keys in the standard preferences say which
// analytics method and calendar connection a callback completes.
class OAuthSignIn
{
public:
    // Opens an address in the user's browser (the app passes the desktop's opener).
    using OpenUrl = std::function<void(const QUrl &)>;

    static constexpr auto callbackScheme = u"quorvel";
    static constexpr auto redirectAddress = u"quorvel://auth/callback";
    static constexpr auto googleScopes = u"email profile";
    static constexpr auto appleScopes = u"email name";
    static constexpr auto googleCalendarReadOnlyScope = u"https://www.googleapis.com/auth/calendar.readonly";
    // Outside text from a callback is shortened before anything shows it.
    static constexpr int maxCallbackTextLength = 200;

    OAuthSignIn(SupabaseService &service, CalendarGateway &calendar, OpenUrl openUrl);

    QCoro::Task<> signInWithGoogle();
    QCoro::Task<> signInWithAppleInBrowser();
    // Opens the provider's sign-in page and returns before the user finishes there.
    QCoro::Task<> startBrowserOAuth(QString provider, QString scopes, QueryItems extraParameters = {});
    // Google sign-in that also asks for read-only calendar access. There is no embedded web sheet
    // here, so it runs in the browser like the other flows and its callback carries the sign-in.
    QCoro::Task<> signInWithGoogleInApp(bool forceConsent);

    // Finishes a browser round trip. Throws only when the session exchange fails.
    QCoro::Task<> handleOAuthCallback(QUrl callback);

    QCoro::Task<> signInWithApple(QString idToken, std::optional<QString> nonce, std::optional<QString> fullName);
    // Writes the Apple-provided name when the profile has none. Never throws.
    QCoro::Task<> adoptAppleProvidedName(QString fullName);
    void noteUserIdentities(const std::optional<BackendUser> &user);

    // Scheme "quorvel" with host "auth", "login-callback" or "calendar".
    static bool isCallbackUrl(const QUrl &url);
    // Control characters become blanks and the text is cut to maxCallbackTextLength characters.
    static QString visibleOutsideText(const QString &text);

private:
    QCoro::Task<> finishSignInCallback(QUrl callback);
    QCoro::Task<std::optional<BackendUser>> fetchUserQuietly();
    bool calendarConnectionPending() const;
    void removePreference(QStringView key);
    void failPendingCalendar(const QString &sentence);

    QPointer<SupabaseService> m_service;
    CalendarGateway &m_calendar;
    OpenUrl m_openUrl;
    Logger m_log{QStringLiteral("SupabaseService")};
};

} // namespace quorvel
