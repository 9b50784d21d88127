/*
 * Finds web links in text and shortens them for display. pastedLink() compares the field before
 * and after an edit, cuts out the inserted middle and lets link() decide whether it is one link
 * alone; displayLink() builds on displayHost().
 */
#include "capture/LinkPaste.h"

#include "support/TextRules.h"

#include <QtCore/QStringList>

namespace quorvel::LinkPaste {

namespace {

bool holdsWhitespace(QStringView text)
{
    for (const char32_t codePoint : text.toUcs4()) {
        if (isWhitespaceOrNewline(codePoint) || QChar::isSpace(codePoint))
            return true;
    }
    return false;
}

} // namespace

std::optional<QUrl> link(QStringView text)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty() || holdsWhitespace(trimmed))
        return std::nullopt;
    // StrictMode reports malformed input as invalid instead of repairing it.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<Paste> pastedLink(QStringView before, QStringView after)
{
    // Working in whole grapheme clusters keeps a cut from splitting a letter from its accent, and
    // the canonical comparison treats composed and decomposed forms as equal.
    const QStringList old = graphemeClusters(before);
    const QStringList now = graphemeClusters(after);
    const qsizetype shorter = std::min(old.size(), now.size());
    const auto same = [](const QString &a, const QString &b) { return compareCanonical(a, b) == 0; };

    qsizetype prefix = 0;
    while (prefix < shorter && same(old[prefix], now[prefix]))
        ++prefix;
    qsizetype suffix = 0;
    // The limit keeps the suffix from overlapping the prefix: "aa" to "aaa" gives prefix 2 and
    // suffix 0, so the insertion is one "a".
    while (suffix < shorter - prefix && same(old[old.size() - 1 - suffix], now[now.size() - 1 - suffix]))
        ++suffix;

    // Empty after a pure deletion, which link() refuses.
    const QString inserted = now.mid(prefix, now.size() - suffix - prefix).join(QString());
    const std::optional<QUrl> url = link(inserted);
    if (!url)
        return std::nullopt;

    QStringList parts;
    // Both parts come from `after`, so a selection that the paste replaced is not in the
    // remainder.
    for (const QString &part : {now.mid(0, prefix).join(QString()), now.mid(now.size() - suffix).join(QString())}) {
        const QString trimmedPart = trimmedWhitespaceAndNewlines(part);
        if (!trimmedPart.isEmpty())
            parts.append(trimmedPart);
    }
    return Paste{*url, parts.join(u' ')};
}

QString displayHost(const QUrl &url)
{
    const QString host = url.host();
    if (host.isEmpty())
        return url.toString(QUrl::FullyEncoded);
    if (host.toLower().startsWith(u"www."))
        return host.mid(4);
    return host;
}

QString displayLink(const QUrl &url)
{
    const QString path = url.path();
    if (path.isEmpty() || path == u"/")
        return displayHost(url);
    // The query and fragment are left out.
    return displayHost(url) + path;
}

} // namespace quorvel::LinkPaste
