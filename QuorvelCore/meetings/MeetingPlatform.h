#pragma once

#include "support/Json.h"

#include <QtCore/QString>

#include <optional>

namespace quorvel {

enum class MeetingPlatform { googleMeet, zoom, teams, viber, facetime, slack, discord, webex, whatsapp, browser, other };

QString toString(MeetingPlatform platform);
std::optional<MeetingPlatform> parseMeetingPlatform(QStringView text);

// A word the app does not know decodes as `other`, never as an error; a non-text value still fails.
template<>
struct JsonValueCoding<MeetingPlatform>
{
    static MeetingPlatform decode(const Json &value, const JsonOptions &options);
    static Json encode(MeetingPlatform value, const JsonOptions &options);
};

} // namespace quorvel
