#include "meetings/MeetingLinkDetector.h"

#include "support/IcuRegex.h"
#include "support/TextRules.h"

using namespace Qt::StringLiterals;

namespace quorvel::MeetingLinkDetector {

namespace {

// Every pattern ends in a slash and a tail that stops at whitespace, angle brackets and quotes, so a link
// inside HTML ends before the quote that closes it.
const IcuRegex &googleMeetRegex()
{
    static const IcuRegex regex(uR"(https?://(?:[\w-]+\.)*meet\.google\.com/[^\s<>"']+)"_s,
                                RegexOption::caseInsensitive);
    return regex;
}

const IcuRegex &zoomRegex()
{
    static const IcuRegex regex(uR"(https?://(?:[\w-]+\.)*zoom\.us/(?:j|my|w|s)/[^\s<>"']+)"_s,
                                RegexOption::caseInsensitive);
    return regex;
}

const IcuRegex &teamsRegex()
{
    static const IcuRegex regex(uR"(https?://(?:teams\.microsoft\.com|teams\.live\.com)/[^\s<>"']+)"_s,
                                RegexOption::caseInsensitive);
    return regex;
}

bool isEdgePunctuation(QChar c)
{
    return u".,);]}>\"'"_s.contains(c);
}

} // namespace

const QList<Pattern> &patterns()
{
    static const QList<Pattern> table{
        {MeetingPlatform::googleMeet, googleMeetRegex()},
        {MeetingPlatform::zoom, zoomRegex()},
        {MeetingPlatform::teams, teamsRegex()},
    };
    return table;
}

QString cleaned(QStringView link)
{
    const QString trimmed = trimmedWhitespaceAndNewlines(link);
    qsizetype begin = 0;
    qsizetype end = trimmed.size();
    while (begin < end && isEdgePunctuation(trimmed.at(begin)))
        ++begin;
    while (end > begin && isEdgePunctuation(trimmed.at(end - 1)))
        --end;
    return trimmed.mid(begin, end - begin);
}

std::optional<MeetingPlatform> platform(QStringView link)
{
    const QString candidate = cleaned(link);
    if (candidate.isEmpty())
        return std::nullopt;
    for (const Pattern &pattern : patterns()) {
        if (pattern.regex.matches(candidate))
            return pattern.platform;
    }
    return std::nullopt;
}

std::optional<QString> firstMeetingURL(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    for (const Pattern &pattern : patterns()) {
        if (const std::optional<RegexMatch> match = pattern.regex.firstMatch(*text))
            return cleaned(match->captured());
    }
    return std::nullopt;
}

} // namespace quorvel::MeetingLinkDetector
