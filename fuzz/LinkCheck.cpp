// Links from arbitrary text: the safe opener hands the desktop only http(s) with a host and no user info,
// or quorvel:// with a host the app handles; a pasted link is always http(s) with a host; a mail draft
// keeps the address as its path and adds no query items of the caller's choosing.

#include "FuzzSupport.h"
#include "capture/LinkPaste.h"
#include "links/SafeLinkOpener.h"

#include <QtCore/QUrlQuery>

using namespace quorvel;

namespace {

QList<QUrl> launched;

void checkAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    FUZZ_CHECK(scheme == QStringLiteral("http") || scheme == QStringLiteral("https") || scheme == QStringLiteral("quorvel"));
    FUZZ_CHECK(!url.host().isEmpty());
    FUZZ_CHECK(url.userInfo().isEmpty());
    FUZZ_CHECK(scheme != QStringLiteral("quorvel") || SafeLinkOpener::isKnownAppHost(url.host().toLower()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SafeLinkOpener opener([](const QUrl &url) {
        launched.append(url);
        return true;
    });
    const QString text = fuzz::text(data, size);

    launched.clear();
    const bool opened = opener.openText(text);
    FUZZ_CHECK(opened == !launched.isEmpty());
    for (const QUrl &url : std::as_const(launched))
        checkAllowed(url);
    for (const QUrl &url : {QUrl(text), QUrl(text, QUrl::StrictMode), QUrl::fromUserInput(text)}) {
        if (SafeLinkOpener::check(url) == SafeLinkOpener::Verdict::allowed)
            checkAllowed(url);
    }

    if (const std::optional<QUrl> link = LinkPaste::link(text)) {
        const QString scheme = link->scheme().toLower();
        FUZZ_CHECK(scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
        FUZZ_CHECK(!link->host().isEmpty());
        (void)LinkPaste::displayLink(*link);
    }
    const qsizetype middle = text.size() / 2;
    if (const std::optional<LinkPaste::Paste> paste = LinkPaste::pastedLink(QStringView(text).left(middle), QStringView(text).mid(middle)))
        FUZZ_CHECK(paste->url.scheme().startsWith(QStringLiteral("http"), Qt::CaseInsensitive));

    // A mail draft from three caller texts separated by NUL bytes.
    const QStringList parts = text.split(QChar(0));
    if (parts.size() >= 3) {
        const QUrl draft = SafeLinkOpener::mailDraftUrl(parts[0], parts[1], parts[2]);
        if (!draft.isEmpty()) {
            FUZZ_CHECK(draft.scheme() == QStringLiteral("mailto"));
            FUZZ_CHECK(draft.path() == parts[0]);
            for (const auto &item : QUrlQuery(draft).queryItems())
                FUZZ_CHECK(item.first == QStringLiteral("subject") || item.first == QStringLiteral("body"));
        }
    }
    return 0;
}
