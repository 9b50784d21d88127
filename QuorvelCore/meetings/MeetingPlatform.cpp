/*
 * Converts meeting platforms to and from their stored JSON words. Both directions scan one table,
 * so a word that is written reads back as the same platform. Strict parsing reports an unknown
 * word as no value, while JSON decoding turns it into `other`.
 */
#include "meetings/MeetingPlatform.h"

#include <array>
#include <utility>

namespace quorvel {

namespace {

constexpr std::array<std::pair<MeetingPlatform, const char16_t *>, 11> platformWords{{
    {MeetingPlatform::googleMeet, u"google_meet"},
    {MeetingPlatform::zoom, u"zoom"},
    {MeetingPlatform::teams, u"teams"},
    {MeetingPlatform::viber, u"viber"},
    {MeetingPlatform::facetime, u"facetime"},
    {MeetingPlatform::slack, u"slack"},
    {MeetingPlatform::discord, u"discord"},
    {MeetingPlatform::webex, u"webex"},
    {MeetingPlatform::whatsapp, u"whatsapp"},
    {MeetingPlatform::browser, u"browser"},
    {MeetingPlatform::other, u"other"},
}};

} // namespace

QString toString(MeetingPlatform platform)
{
    for (const auto &[value, word] : platformWords) {
        if (value == platform)
            return QString::fromUtf16(word);
    }
    return QStringLiteral("other");
}

// The match is exact and case-sensitive: "zoom" is found, "Zoom" gives no value.
std::optional<MeetingPlatform> parseMeetingPlatform(QStringView text)
{
    for (const auto &[value, word] : platformWords) {
        if (text == QStringView(word))
            return value;
    }
    return std::nullopt;
}

MeetingPlatform JsonValueCoding<MeetingPlatform>::decode(const Json &value, const JsonOptions &options)
{
    const QString word = JsonValueCoding<QString>::decode(value, options);
    // The unknown word itself is not kept, so encoding the decoded value again writes "other".
    return parseMeetingPlatform(word).value_or(MeetingPlatform::other);
}

Json JsonValueCoding<MeetingPlatform>::encode(MeetingPlatform value, const JsonOptions &)
{
    return toString(value).toStdString();
}

} // namespace quorvel
