#pragma once

#include "support/Logger.h"
#include "support/QuorvelError.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

enum class LinkRefusal { unsafe, noHandler };

// A link that was not opened: refused as unsafe, or no desktop handler took it.
class LinkRefusedError : public KindedError<LinkRefusal>
{
public:
    explicit LinkRefusedError(LinkRefusal kind);
};

// The one way the app hands an address to the desktop. Links from notes, calendars, model output and
// servers open only as http/https with a host and no user info, or as "quorvel://" with a host the app
// handles; anything else is refused and logged without the address.
class SafeLinkOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Hands an allowed address to the desktop; answers whether the desktop took it.
    using Launcher = std::function<bool(const QUrl &)>;
    // Whether some program handles the scheme (the desktop's launcher cannot tell).
    using HandlerCheck = std::function<bool(const QString &scheme)>;

    enum class Verdict { allowed, badScheme, noHost, userInfo, unknownAppHost, malformed };
    Q_ENUM(Verdict)

    // No handler check: the session's freedesktop associations.
    explicit SafeLinkOpener(Launcher launcher, QObject *parent = nullptr);
    SafeLinkOpener(Launcher launcher, HandlerCheck hasHandler, QObject *parent = nullptr);

    // The app's opener over QDesktopServices.
    static SafeLinkOpener &shared();
    static SafeLinkOpener *create(QQmlEngine *, QJSEngine *);

    static Verdict check(const QUrl &url);
    // The "quorvel://" hosts a link may name (note links).
    static bool isKnownAppHost(const QString &host);

    // Links from content: opens only what `check` allows. Answers whether it was opened.
    Q_INVOKABLE bool open(const QUrl &url);
    // QML hands text; it is read strictly, never guessed at.
    Q_INVOKABLE bool openText(const QString &text);
    // A mail draft the app builds itself: "mailto:" with an optional address, subject and body, each
    // encoded here so no caller's text can add headers or recipients.
    Q_INVOKABLE bool openMailDraft(const QString &address, const QString &subject = {}, const QString &body = {});

    // A link the app builds itself to hand over to another program: only "claude-cli://open" (the
    // hand-off to Claude Code), and only when a program is registered for the scheme. Never for links
    // from content, which `open` refuses.
    bool openAppLink(const QUrl &url);
    static bool isAppHandoverLink(const QUrl &url);
    // The Claude desktop app's "claude://resume?session=<UUID>" link, built by the app for a chat it ran;
    // only when a program is registered for the scheme.
    bool openClaudeResume(const QUrl &url);
    static bool isClaudeResumeLink(const QUrl &url);

    // For OAuthSignIn and CalendarGateway: opens like `open` and throws LinkRefusedError when refused,
    // so a sign-in that cannot reach the browser fails instead of waiting.
    std::function<void(const QUrl &)> browserOpener();

    static QUrl mailDraftUrl(const QString &address, const QString &subject, const QString &body);

private:
    bool launch(const QUrl &url);

    Launcher m_launcher;
    HandlerCheck m_hasHandler;
    Logger m_log{QStringLiteral("SafeLinkOpener")};
};

} // namespace quorvel
