#pragma once

#include "support/Logger.h"
#include "support/QuorvelError.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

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
// handles; anything else is refused and logged without the address. Whatever opens nothing (refused, no
// program for its scheme, the desktop did not take it) is said through `notOpened`, which the main window
// shows, unless the caller says it itself (`NotOpened::callerSays`).
class SafeLinkOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Hands an allowed address to the desktop; answers whether the desktop took it.
    using Launcher = std::function<bool(const QUrl &)>;
    // Whether some program handles the scheme (the desktop's launcher cannot tell); none while that is not known yet.
    using HandlerCheck = std::function<std::optional<bool>(const QString &scheme)>;

    enum class Verdict { allowed, badScheme, noHost, userInfo, unknownAppHost, malformed };
    Q_ENUM(Verdict)
    // Who tells the user that nothing opened.
    enum class NotOpened { said, callerSays };
    Q_ENUM(NotOpened)

    static inline const QString mailNotOpenedSentence =
        QStringLiteral("Couldn't open a new e-mail. Check that a mail program is set up.");
    static inline const QString folderNotOpenedSentence =
        QStringLiteral("Couldn't open the folder: no file manager on this computer took it.");
    // What the user is told when `url` opened nothing.
    static QString notOpenedSentence(const QUrl &url, bool refused);

    // No handler check: the session's freedesktop associations (SchemeHandlerIndex).
    explicit SafeLinkOpener(Launcher launcher, QObject *parent = nullptr);
    SafeLinkOpener(Launcher launcher, HandlerCheck hasHandler, QObject *parent = nullptr);

    // The app's opener over QDesktopServices.
    static SafeLinkOpener &shared();
    static SafeLinkOpener *create(QQmlEngine *, QJSEngine *);

    static Verdict check(const QUrl &url);
    // The "quorvel://" hosts a link may name (note links).
    static bool isKnownAppHost(const QString &host);

    // Links from content: opens only what `check` allows. Answers whether it was opened.
    Q_INVOKABLE bool open(const QUrl &url, NotOpened report = NotOpened::said);
    // QML hands text; it is read strictly, never guessed at.
    Q_INVOKABLE bool openText(const QString &text);
    // A mail draft the app builds itself: "mailto:" with an optional address, subject and body, each
    // encoded here so no caller's text can add headers or recipients. Only when a program handles mail links.
    Q_INVOKABLE bool openMailDraft(const QString &address, const QString &subject = {}, const QString &body = {},
                                   NotOpened report = NotOpened::said);
    // A folder of this computer the app chose itself (never a path from content), in the file manager.
    bool openFolder(const QString &path);
    // Another hand-off to the desktop (a settings program) that opened nothing: said with the links'.
    void sayNotOpened(const QString &sentence) { Q_EMIT notOpened(sentence); }

    // A link the app builds itself to hand over to another program: only "claude-cli://open" (the
    // hand-off to Claude Code), and only when a program is registered for the scheme. Never for links
    // from content, which `open` refuses.
    bool openAppLink(const QUrl &url, NotOpened report = NotOpened::said);
    static bool isAppHandoverLink(const QUrl &url);
    // The Claude desktop app's "claude://resume?session=<UUID>" link, built by the app for a chat it ran;
    // only when a program is registered for the scheme.
    bool openClaudeResume(const QUrl &url, NotOpened report = NotOpened::said);
    static bool isClaudeResumeLink(const QUrl &url);

    // For OAuthSignIn and CalendarGateway: opens like `open` and throws LinkRefusedError when refused,
    // so a sign-in that cannot reach the browser fails instead of waiting.
    std::function<void(const QUrl &)> browserOpener();

    static QUrl mailDraftUrl(const QString &address, const QString &subject, const QString &body);

Q_SIGNALS:
    // Nothing opened for a request whose caller does not say so itself: one sentence for the user.
    void notOpened(const QString &sentence);

private:
    bool launch(const QUrl &url);
    // Whether no program is known to handle `url`'s scheme, said in the log. Not known yet is not "none": the
    // desktop's launcher is asked then, so the user is never told a program is missing that is there.
    bool knownUnhandled(const QUrl &url);
    // False after saying that `url` opened nothing (when `report` asks for it).
    bool notOpenedFor(const QUrl &url, bool refused, NotOpened report);

    Launcher m_launcher;
    HandlerCheck m_hasHandler;
    Logger m_log{QStringLiteral("SafeLinkOpener")};
};

} // namespace quorvel
