/*
 * Finds the web address a note came from. Candidates pass from stored fields to text searches, and
 * each goes through webURL, so an unusable one gives way to the next source. The provider lookup
 * builds on the address found this way.
 */
#include "sharing/SharedLink.h"

#include "notes/JournalEntry.h"
#include "support/IcuRegex.h"
#include "support/TextRules.h"

namespace quorvel {

namespace SharedLink {

std::optional<QUrl> webURL(const std::optional<QString> &candidate)
{
    if (!candidate)
        return std::nullopt;
    const QString trimmed = trimmedWhitespaceAndNewlines(*candidate);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> linkLineURLString(const QString &text)
{
    if (!text.contains(u"🔗"))
        return std::nullopt;
    // The match keeps its marker, which is 12 visible characters long: the emoji, a space, the
    // nine of "**Link:**" and a space. Dropping 12 leaves the address, so the pattern and that
    // number must change together.
    static const IcuRegex linkLine(QStringLiteral("🔗 \\*\\*Link:\\*\\* https?://\\S+"));
    const std::optional<RegexMatch> match = linkLine.firstMatch(text);
    if (!match)
        return std::nullopt;
    return trimmingTrailingURLPunctuation(graphemeDropPrefix(match->captured(), 12));
}

std::optional<QString> firstWebURLString(const QString &text)
{
    static const IcuRegex webAddress(QStringLiteral("https?://[^\\s)]+"));
    const std::optional<RegexMatch> match = webAddress.firstMatch(text);
    if (!match)
        return std::nullopt;
    return trimmingTrailingURLPunctuation(match->captured());
}

QString trimmingTrailingURLPunctuation(QString text)
{
    static const QString closers = QStringLiteral(".,;:!?]}'\"");
    while (!text.isEmpty()) {
        const QChar last = text.back();
        if (last == u')') {
            // A closing parenthesis stays while it has an opening partner. For "x_(y))." the full
            // stop goes first, then one parenthesis since 1 < 2, and "x_(y)" stays because the
            // counts are equal.
            if (text.count(u'(') >= text.count(u')'))
                break;
            text.chop(1);
        } else if (closers.contains(last)) {
            text.chop(1);
        } else {
            break;
        }
    }
    return text;
}

} // namespace SharedLink

std::optional<QUrl> JournalEntry::sharedURL() const
{
    if (auto url = SharedLink::webURL(sourceURL))
        return url;
    if (linkExtraction) {
        if (auto url = SharedLink::webURL(linkExtraction->url))
            return url;
    }
    if (auto url = SharedLink::webURL(metadataSharedURL))
        return url;
    if (auto url = SharedLink::webURL(SharedLink::linkLineURLString(rawContent)))
        return url;
    // Other notes may merely mention an address in their text, so the loose search runs only for
    // this source.
    if (metadataSource == u"share_extension")
        return SharedLink::webURL(SharedLink::firstWebURLString(rawContent));
    return std::nullopt;
}

std::optional<LinkProvider> JournalEntry::linkProvider() const
{
    const std::optional<QUrl> url = sharedURL();
    // Without a usable address there is no provider, even if the extraction recorded a kind.
    if (!url)
        return std::nullopt;
    std::optional<QString> host;
    if (!url->host().isEmpty())
        host = url->host();
    return detectLinkProvider(host, linkExtraction ? linkExtraction->kind : std::nullopt);
}

} // namespace quorvel
