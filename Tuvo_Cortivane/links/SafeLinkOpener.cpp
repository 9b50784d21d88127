/*
 * Decides which addresses may leave the app and passes them to the desktop through a replaceable
 * launcher. Links from content go through `check`, links and drafts built by the app through
 * narrower tests of their own, and a folder goes straight to `launch`. Mail, hand-over and resume
 * links also ask `knownUnhandled` before launching. A failure ends in `notOpenedFor`, which emits
 * a sentence unless the caller speaks for itself; the function from `browserOpener` throws
 * instead.
 */
#include "SafeLinkOpener.h"

#include "SchemeHandlerIndex.h"
#include "support/UuidText.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>
#include <QtQml/QJSEngine>

namespace quorvel {

namespace {

QString refusalSentence(LinkRefusal kind)
{
    switch (kind) {
    case LinkRefusal::unsafe: return QStringLiteral("This link can't be opened safely.");
    case LinkRefusal::noHandler: return QStringLiteral("No browser could open the link.");
    }
    // Reached only by a value outside the enumeration, which then reads as unsafe.
    return QStringLiteral("This link can't be opened safely.");
}

QString verdictName(SafeLinkOpener::Verdict verdict)
{
    return QString::fromLatin1(QMetaEnum::fromType<SafeLinkOpener::Verdict>().valueToKey(int(verdict)));
}

// One line per address in a mail draft: a line break in a caller's address would start a new header.
bool isPlainMailAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > 254)
        return false;
    const qsizetype at = address.indexOf(u'@');
    // Exactly one '@' with text on both sides: "a@b" has its first and last '@' at 1 and passes,
    // "a@b@c" has them at 1 and 3 and fails.
    if (at <= 0 || at != address.lastIndexOf(u'@') || at == address.size() - 1)
        return false;
    // These characters have a meaning in a mailto address: '?' starts the headers, '&' separates
    // them, ',' adds a recipient, '#' starts a fragment, and '%' could spell one of the others in
    // encoded form.
    for (QChar c : address)
        if (c.isSpace() || c.category() == QChar::Other_Control || c == u'?' || c == u'&' || c == u',' || c == u'<'
            || c == u'>' || c == u'%' || c == u'#')
            return false;
    return true;
}

} // namespace

LinkRefusedError::LinkRefusedError(LinkRefusal kind)
    : KindedError(kind, refusalSentence(kind))
{
}

SafeLinkOpener::SafeLinkOpener(Launcher launcher, QObject *parent)
    : SafeLinkOpener(std::move(launcher), nullptr, parent)
{
}

SafeLinkOpener::SafeLinkOpener(Launcher launcher, HandlerCheck hasHandler, QObject *parent)
    : QObject(parent)
    , m_launcher(std::move(launcher))
    , m_hasHandler(hasHandler ? std::move(hasHandler) : HandlerCheck([](const QString &scheme) {
        // Looked up at each question, so building an opener does not yet create the index.
        return SchemeHandlerIndex::session().handles(scheme);
    }))
{
}

SafeLinkOpener &SafeLinkOpener::shared()
{
    static SafeLinkOpener *instance = new SafeLinkOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); });
    return *instance;
}

SafeLinkOpener *SafeLinkOpener::create(QQmlEngine *, QJSEngine *)
{
    SafeLinkOpener *instance = &shared();
    // Without this the QML engine would own the singleton and delete it, while C++ callers still
    // use the same object.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool SafeLinkOpener::isKnownAppHost(const QString &host)
{
    // Only note links: the sign-in and calendar callbacks come from the browser and are never opened by us.
    return host == u"open";
}

SafeLinkOpener::Verdict SafeLinkOpener::check(const QUrl &url)
{
    // An empty address or one without a scheme, such as "notes/1", counts as badScheme; malformed
    // is left for an invalid address that does have a scheme.
    if (!url.isValid() || url.isRelative())
        return url.isEmpty() || url.isRelative() ? Verdict::badScheme : Verdict::malformed;
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == u"https" || scheme == u"http";
    const bool app = scheme == u"quorvel";
    if (!web && !app)
        return Verdict::badScheme;
    if (!url.userInfo().isEmpty() || url.toString().section(u'/', 2, 2).contains(u'@'))
        return Verdict::userInfo;
    if (url.host().isEmpty())
        return Verdict::noHost;
    if (app && !isKnownAppHost(url.host().toLower()))
        return Verdict::unknownAppHost;
    return Verdict::allowed;
}

QString SafeLinkOpener::notOpenedSentence(const QUrl &url, bool refused)
{
    // A refusal outranks the scheme: a refused link gets the same sentence whatever program would
    // have opened it.
    if (refused)
        return refusalSentence(LinkRefusal::unsafe);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return mailNotOpenedSentence;
    if (scheme == u"file")
        return folderNotOpenedSentence;
    if (scheme == u"http" || scheme == u"https")
        return QStringLiteral("Couldn't open the link: no browser on this computer took it.");
    if (scheme == u"claude-cli" || scheme == u"claude")
        return QStringLiteral("Couldn't open Claude: no program on this computer opens its links.");
    return QStringLiteral("Couldn't open the link: no program on this computer took it.");
}

bool SafeLinkOpener::notOpenedFor(const QUrl &url, bool refused, NotOpened report)
{
    if (report == NotOpened::said)
        Q_EMIT notOpened(notOpenedSentence(url, refused));
    // The constant false lets callers return `launch(url) || notOpenedFor(...)` directly.
    return false;
}

bool SafeLinkOpener::open(const QUrl &url, NotOpened report)
{
    const Verdict verdict = check(url);
    if (verdict != Verdict::allowed) {
        // The address may carry tokens or personal data: only its kind is logged.
        const QString scheme = url.scheme().isEmpty() ? QStringLiteral("none") : url.scheme().left(16);
        m_log.warning(u"🚫", QStringLiteral("refused a link (%1, scheme %2)").arg(verdictName(verdict), scheme));
        return notOpenedFor(url, true, report);
    }
    // The handler check is not asked here; the launcher's own answer decides for web and app
    // links.
    return launch(url) || notOpenedFor(url, false, report);
}

bool SafeLinkOpener::openText(const QString &text)
{
    return open(QUrl(text.trimmed(), QUrl::StrictMode));
}

QUrl SafeLinkOpener::mailDraftUrl(const QString &address, const QString &subject, const QString &body)
{
    // No address: a draft the user addresses in the mail program.
    if (!address.isEmpty() && !isPlainMailAddress(address))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    // addQueryItem expects text that is already percent-encoded. "Q&A" goes in as "Q%26A" and a
    // line break as "%0A", so each value stays one item.
    if (!subject.isEmpty())
        query.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(QUrl::toPercentEncoding(subject)));
    if (!body.isEmpty())
        query.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(body)));
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

bool SafeLinkOpener::openMailDraft(const QString &address, const QString &subject, const QString &body, NotOpened report)
{
    const QUrl url = mailDraftUrl(address, subject, body);
    // Empty only when the address was rejected: a draft with no address, subject or body still has
    // its scheme and is not empty.
    if (url.isEmpty()) {
        m_log.warning(u"🚫", QStringLiteral("refused a mail draft to an address that is not plain"));
        // The bare scheme with `refused` false selects the mail sentence rather than the one about
        // unsafe links.
        return notOpenedFor(QUrl(QStringLiteral("mailto:")), false, report);
    }
    // The desktop's launcher starts and "succeeds" with no mail program at all.
    if (knownUnhandled(url))
        return notOpenedFor(url, false, report);
    return launch(url) || notOpenedFor(url, false, report);
}

bool SafeLinkOpener::openFolder(const QString &path)
{
    // The "file" scheme is one `check` would refuse, so this goes to `launch` directly; the scheme
    // also selects the folder sentence on failure.
    const QUrl url = QUrl::fromLocalFile(path);
    return launch(url) || notOpenedFor(url, false, NotOpened::said);
}

bool SafeLinkOpener::isAppHandoverLink(const QUrl &url)
{
    return url.isValid() && url.scheme() == u"claude-cli" && url.host() == u"open" && url.userInfo().isEmpty()
           && url.port() == -1 && url.path().isEmpty() && url.fragment().isNull();
}

bool SafeLinkOpener::openAppLink(const QUrl &url, NotOpened report)
{
    if (!isAppHandoverLink(url)) {
        m_log.warning(u"🚫", QStringLiteral("refused an app link (scheme %1)").arg(url.scheme().left(16)));
        return notOpenedFor(url, true, report);
    }
    if (knownUnhandled(url))
        return notOpenedFor(url, false, report);
    return launch(url) || notOpenedFor(url, false, report);
}

bool SafeLinkOpener::isClaudeResumeLink(const QUrl &url)
{
    const QString prefix = QStringLiteral("claude://resume?session=");
    const QString text = url.toString(QUrl::FullyEncoded);
    // Everything after the prefix has to parse as the UUID, so text added behind the session, such
    // as another parameter, is part of what parseUuidText judges.
    return url.isValid() && text.startsWith(prefix) && parseUuidText(QStringView(text).mid(prefix.size())).has_value();
}

bool SafeLinkOpener::openClaudeResume(const QUrl &url, NotOpened report)
{
    if (!isClaudeResumeLink(url)) {
        m_log.warning(u"🚫", QStringLiteral("refused a chat link (scheme %1)").arg(url.scheme().left(16)));
        return notOpenedFor(url, true, report);
    }
    if (knownUnhandled(url))
        return notOpenedFor(url, false, report);
    return launch(url) || notOpenedFor(url, false, report);
}

std::function<void(const QUrl &)> SafeLinkOpener::browserOpener()
{
    // The function keeps a pointer to this opener, so the opener must outlive it.
    return [this](const QUrl &url) {
        if (check(url) != Verdict::allowed) {
            // `open` repeats the check and refuses, so this call only writes the log line; the
            // exception tells the caller.
            open(url, NotOpened::callerSays);
            throw LinkRefusedError(LinkRefusal::unsafe);
        }
        if (!launch(url))
            throw LinkRefusedError(LinkRefusal::noHandler);
    };
}

bool SafeLinkOpener::knownUnhandled(const QUrl &url)
{
    const std::optional<bool> handled = m_hasHandler(url.scheme());
    if (!handled)
        m_log.info(u"ℹ️", QStringLiteral("the programs for %1 links are not read yet: the desktop is asked").arg(url.scheme()));
    else if (!*handled)
        m_log.info(u"ℹ️", QStringLiteral("no program handles %1 links").arg(url.scheme()));
    // An empty optional does not equal false, so only a definite "no program" stops the launch.
    return handled == false;
}

bool SafeLinkOpener::launch(const QUrl &url)
{
    // An opener built without a launcher fails here like a desktop that declined; calling an empty
    // std::function would throw.
    if (m_launcher && m_launcher(url))
        return true;
    m_log.warning(u"⚠️", QStringLiteral("the desktop did not open a %1 link").arg(url.scheme().left(16)));
    return false;
}

} // namespace quorvel
